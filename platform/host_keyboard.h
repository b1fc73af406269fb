// SPDX-License-Identifier: MIT
// What the keyboards of both hosts share: the terminal or console that
// gives the keys, its key mode over a typed line, and standard input in
// its place when there is none.
#pragma once

#include "platform/keyboard.h"

namespace platform {

class HostKeyboard : public KeySource {
 public:
  explicit HostKeyboard(TerminalSession& terminal);

  void beginLine() override {
    if (isTerminal_) terminalGranted_ = terminal_.enterKeyMode();
  }
  void endLine() override {
    if (isTerminal_) terminal_.leaveKeyMode();
  }
  // Without a terminal there is no keyboard then, and a question ends the
  // run at once, reading nothing.
  void refuseStandardInput() override { standardInputRefused_ = true; }

 protected:
  TerminalSession& terminal_;
  int descriptor_;  // the terminal, or standard input
  bool isTerminal_;
  bool terminalGranted_ = false;  // key mode could be had: the run is in the foreground
  bool standardInputRefused_ = false;
  bool ended_ = false;
};

}  // namespace platform
