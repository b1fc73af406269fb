// SPDX-License-Identifier: MIT
#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// What the signal handlers need to undo the session's changes and to make
// them again: the settings found, and the two the run sets.
enum Mode : int { none = 0, base = 1, key = 2 };
int terminalDescriptor = -1;
struct termios foundSettings {};
struct termios runSettings[3] {};
volatile sig_atomic_t wantedMode = none;
volatile sig_atomic_t settingsChanged = 0;

// tcsetattr from a background process stops it with SIGTTOU unless the
// signal is blocked; restoring must never stop the tool.
void setWithoutStopping(const struct termios& settings) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &previous);
  while (tcsetattr(terminalDescriptor, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool foreground() { return terminalDescriptor >= 0 && tcgetpgrp(terminalDescriptor) == getpgrp(); }

void applyWantedMode() {
  const int mode = wantedMode;
  if (mode == none || !foreground()) return;
  settingsChanged = 1;
  setWithoutStopping(runSettings[mode]);
}

void prepareRunSettings() {
  struct termios settings = foundSettings;
  settings.c_lflag &= static_cast<tcflag_t>(~ECHOCTL);
  // Screen lines end with LF; the terminal puts the CR before it.
  settings.c_oflag |= OPOST | ONLCR;
  runSettings[base] = settings;
  // Keys arrive one by one, unechoed and untranslated; only the interrupt
  // key keeps its signal: it is the break key.
  settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  settings.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  settings.c_cc[VQUIT] = _POSIX_VDISABLE;
  settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  runSettings[key] = settings;
}

}  // namespace

void restoreTerminalSettings() {
  if (settingsChanged == 0) return;
  const int saved = errno;
  setWithoutStopping(foundSettings);
  settingsChanged = 0;
  errno = saved;
}

void reapplyTerminalSettings() {
  const int saved = errno;
  applyWantedMode();
  errno = saved;
}

TerminalSession::TerminalSession() {
  const int descriptor = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return;
  if (tcgetattr(descriptor, &foundSettings) != 0) {
    ::close(descriptor);
    return;
  }
  descriptor_ = descriptor;
  terminalDescriptor = descriptor;
  prepareRunSettings();
  wantedMode = base;
  applyWantedMode();
}

TerminalSession::~TerminalSession() {
  if (!present()) return;
  wantedMode = none;
  restoreTerminalSettings();
  terminalDescriptor = -1;
  ::close(descriptor_);
}

bool TerminalSession::inForeground() const { return present() && foreground(); }

bool TerminalSession::isTerminalOf(int descriptor) const {
  struct stat mine {}, theirs {};
  return present() && fstat(descriptor_, &mine) == 0 && fstat(descriptor, &theirs) == 0 &&
         S_ISCHR(theirs.st_mode) && theirs.st_rdev == mine.st_rdev;
}

void TerminalSession::enterKeyMode() {
  if (!present() || keyModeDepth_++ > 0) return;
  // A tool asked from the background waits, as any reader of the terminal
  // does, until it is brought to the foreground.
  if (!inForeground()) kill(0, SIGTTIN);
  wantedMode = key;
  applyWantedMode();
}

void TerminalSession::leaveKeyMode() {
  if (!present() || --keyModeDepth_ > 0) return;
  wantedMode = base;
  applyWantedMode();
}

void TerminalSession::discardTypedAhead() const {
  if (present()) tcflush(descriptor_, TCIFLUSH);
}

}  // namespace platform
