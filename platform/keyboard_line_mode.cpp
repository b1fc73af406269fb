// SPDX-License-Identifier: MIT
// The key mode of a typed line, on every host: the terminal or console
// stays in it from the first key of the line to the last.
#include "platform/keyboard.h"

namespace platform {

void Keyboard::beginLine() {
  if (isTerminal_) terminalGranted_ = terminal_.enterKeyMode();
}

void Keyboard::endLine() {
  if (isTerminal_) terminal_.leaveKeyMode();
}

}  // namespace platform
