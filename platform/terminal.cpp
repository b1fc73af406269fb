#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// What the signal handlers need to undo the session's changes.
int savedDescriptor = -1;
struct termios savedSettings {};
volatile sig_atomic_t settingsChanged = 0;

// tcsetattr from a background process stops it with SIGTTOU unless the
// signal is blocked; restoring must never stop the tool.
void setWithoutStopping(int descriptor, const struct termios& settings) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &previous);
  while (tcsetattr(descriptor, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void restoreTerminalSettings() {
  if (settingsChanged == 0) return;
  const int saved = errno;
  setWithoutStopping(savedDescriptor, savedSettings);
  settingsChanged = 0;
  errno = saved;
}

TerminalSession::TerminalSession() {
  const int descriptor = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return;
  if (tcgetattr(descriptor, &savedSettings) != 0) {
    ::close(descriptor);
    return;
  }
  descriptor_ = descriptor;
  savedDescriptor = descriptor;
  apply(false);
}

TerminalSession::~TerminalSession() {
  if (!present()) return;
  restoreTerminalSettings();
  savedDescriptor = -1;
  ::close(descriptor_);
}

bool TerminalSession::inForeground() const {
  return present() && tcgetpgrp(descriptor_) == getpgrp();
}

void TerminalSession::apply(bool keyMode) {
  if (!inForeground()) return;
  struct termios settings = savedSettings;
  settings.c_lflag &= static_cast<tcflag_t>(~ECHOCTL);
  if (keyMode) {
    // Keys arrive one by one, unechoed and untranslated; only the
    // interrupt key keeps its signal: it is the break key.
    settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
    settings.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    settings.c_cc[VQUIT] = _POSIX_VDISABLE;
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  settingsChanged = 1;
  setWithoutStopping(descriptor_, settings);
  keyModeApplied_ = keyMode;
}

void TerminalSession::enterKeyMode() {
  if (!present() || keyModeDepth_++ > 0) return;
  // A tool asked from the background waits, as any reader of the terminal
  // does, until it is brought to the foreground.
  if (!inForeground()) kill(0, SIGTTIN);
  apply(true);
}

void TerminalSession::leaveKeyMode() {
  if (!present() || --keyModeDepth_ > 0) return;
  if (keyModeApplied_) apply(false);
}

void TerminalSession::discardTypedAhead() const {
  if (present()) tcflush(descriptor_, TCIFLUSH);
}

}  // namespace platform
