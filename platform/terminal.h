// SPDX-License-Identifier: MIT
// The controlling terminal of the run: the keyboard of the tools, and the
// one terminal whose settings they change. Every change is undone when the
// session ends, and from the signal handlers too (see signals.h).
#pragma once

namespace platform {

class TerminalSession {
 public:
  // Opens /dev/tty if the process has one. While in the foreground it turns
  // off the terminal's own echo of control keys, so that the break key
  // shows ^C once, written by the tool.
  TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  bool present() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  bool inForeground() const;
  // True when the descriptor is this very terminal.
  bool isTerminalOf(int descriptor) const;

  // Non-canonical input without echo, for as long as one key or one typed
  // line is read; nested scopes share one switch.
  void enterKeyMode();
  void leaveKeyMode();

  // Discards what was typed and not yet read.
  void discardTypedAhead() const;

 private:
  int descriptor_ = -1;
  int keyModeDepth_ = 0;
};

// Puts the terminal's settings back as the run found them. Safe to call
// from a signal handler.
void restoreTerminalSettings();
// Sets the run's own settings again (after a stop), when the run is in the
// terminal's foreground. Safe to call from a signal handler.
void reapplyTerminalSettings();

}  // namespace platform
