// SPDX-License-Identifier: MIT
// The controlling terminal of the run: the keyboard of the tools. Several
// programs often share one terminal (a pipeline, a batch of parallel runs,
// a job in the background), so a run takes nothing of it and changes
// nothing in it until it asks a question, and then only while its process
// group is in the terminal's foreground. It notes each setting it flips,
// with the value the setting had, and puts back only those that the
// terminal still holds as this run set them; what another program changed
// meanwhile stays as that program left it.
#pragma once

namespace platform {

class TerminalSession {
 public:
  // Opens /dev/tty if the process has one; its settings are not touched.
  TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Leaves key mode, if the run is in it.
  ~TerminalSession();

  bool present() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  bool inForeground() const;
  // True when the descriptor is this very terminal.
  bool isTerminalOf(int descriptor) const;

  // Non-canonical input without echo, for as long as one key or one typed
  // line is read; nested scopes share one switch. A run in the background
  // first waits for the foreground, stopped by job control as any reader
  // of the terminal is; false when it cannot wait (its job is orphaned, or
  // it ignores SIGTTIN), and the terminal then gives no keys.
  bool enterKeyMode();
  void leaveKeyMode();
  // Within key mode: flips its settings again where another program put
  // them back meanwhile (a tool of the same pipeline whose question ended
  // first), so that a key is still read unechoed and one by one.
  void holdKeyMode();

  // Discards what was typed and not yet read; only in the foreground.
  void discardTypedAhead() const;

 private:
  int descriptor_ = -1;
  int keyModeDepth_ = 0;
  bool keyModeRefused_ = false;
};

// Puts back the settings this run flipped, where the terminal still holds
// them as the run set them, and forgets them. Safe to call from a signal
// handler.
void restoreTerminalSettings();
// Flips the settings of key mode again when the run is in key mode and in
// the foreground (after a stop). Safe to call from a signal handler.
void reapplyTerminalSettings();
// Counts the continuations of the run (SIGCONT); called from its handler.
void noteContinued();
// True when the terminal echoes the interrupt key as ^C itself (echo of
// control keys on). Safe to call from a signal handler.
bool terminalEchoesInterruptKey();

}  // namespace platform
