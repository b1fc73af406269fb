// SPDX-License-Identifier: MIT
#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/signals.h"

namespace platform {
namespace {

// The flags of key mode: keys arrive one by one, unechoed and
// untranslated. The interrupt key (the break key), the quit key and the
// suspend key keep their signals, as the terminal has them: Ctrl-Z stops
// a tool that waits for a key as it stops any program. Screen lines end
// with LF, and the terminal puts the CR before it.
constexpr tcflag_t keyModeInputOff = ICRNL | INLCR | IGNCR | IXON;
constexpr tcflag_t keyModeOutputOn = OPOST | ONLCR;
constexpr tcflag_t keyModeLocalOff = ICANON | ECHO | ECHONL | IEXTEN;
struct ControlCharacter {
  int index;
  cc_t value;
};
constexpr ControlCharacter keyModeCharacters[] = {{VMIN, 1}, {VTIME, 0}};
constexpr int characterCount = sizeof keyModeCharacters / sizeof keyModeCharacters[0];

// What this run flipped, and what each flipped setting was before. A bit
// noted in flipped holds in had the value it had; the run set the other.
struct Notes {
  tcflag_t flippedInput, hadInput;
  tcflag_t flippedOutput, hadOutput;
  tcflag_t flippedLocal, hadLocal;
  bool flippedCharacter[characterCount];
  cc_t hadCharacter[characterCount];
};

// Shared with the signal handlers, which restore and reapply; the main
// code changes them only with those signals blocked.
int terminalDescriptor = -1;
Notes notes{};
volatile sig_atomic_t inKeyMode = 0;
volatile sig_atomic_t continuations = 0;

bool foreground() { return terminalDescriptor >= 0 && tcgetpgrp(terminalDescriptor) == getpgrp(); }

// tcsetattr from a background process stops it with SIGTTOU unless the
// signal is blocked: putting settings back must never stop the tool.
void setWithoutStopping(const struct termios& settings) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &previous);
  while (tcsetattr(terminalDescriptor, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Sets the wanted value of the bits in mask, noting those it flips that
// are not noted yet; a bit noted before keeps the value it had first.
void flip(tcflag_t& current, tcflag_t mask, bool on, tcflag_t& flipped, tcflag_t& had) {
  const tcflag_t wanted = on ? mask : 0;
  const tcflag_t changing = (current ^ wanted) & mask;
  const tcflag_t newlyFlipped = changing & ~flipped;
  had = (had & ~newlyFlipped) | (current & newlyFlipped);
  flipped |= newlyFlipped;
  current = (current & ~mask) | wanted;
}

// The bits noted that still hold the value this run set go back.
bool putBack(tcflag_t& current, tcflag_t flipped, tcflag_t had) {
  const tcflag_t stillOurs = ~(current ^ ~had) & flipped;
  current = (current & ~stillOurs) | (had & stillOurs);
  return stillOurs != 0;
}

void applyKeyMode() {
  if (inKeyMode == 0 || !foreground()) return;
  struct termios settings {};
  if (tcgetattr(terminalDescriptor, &settings) != 0) return;
  const struct termios before = settings;
  flip(settings.c_iflag, keyModeInputOff, false, notes.flippedInput, notes.hadInput);
  flip(settings.c_oflag, keyModeOutputOn, true, notes.flippedOutput, notes.hadOutput);
  flip(settings.c_lflag, keyModeLocalOff, false, notes.flippedLocal, notes.hadLocal);
  bool changed = settings.c_iflag != before.c_iflag || settings.c_oflag != before.c_oflag ||
                 settings.c_lflag != before.c_lflag;
  for (int i = 0; i < characterCount; ++i) {
    cc_t& current = settings.c_cc[keyModeCharacters[i].index];
    if (current == keyModeCharacters[i].value) continue;
    if (!notes.flippedCharacter[i]) {
      notes.flippedCharacter[i] = true;
      notes.hadCharacter[i] = current;
    }
    current = keyModeCharacters[i].value;
    changed = true;
  }
  if (changed) setWithoutStopping(settings);
}

// Runs with the signals that restore and reapply blocked.
class HandlersHeldOff {
 public:
  HandlersHeldOff() {
    sigset_t held;
    sigfillset(&held);
    sigdelset(&held, SIGSEGV);
    sigdelset(&held, SIGBUS);
    sigdelset(&held, SIGFPE);
    sigdelset(&held, SIGILL);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  HandlersHeldOff(const HandlersHeldOff&) = delete;
  HandlersHeldOff& operator=(const HandlersHeldOff&) = delete;
  ~HandlersHeldOff() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

bool ignoredOrBlocked(int number) {
  struct sigaction current {};
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, number) == 1 ||
         (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN);
}

// A run in the background waits for the foreground as a background reader
// of the terminal does: its whole job is stopped until fg continues it. An
// orphaned job is not stopped by the signal, and a run that ignores it
// cannot be; neither can wait.
bool waitForForeground() {
  while (!foreground()) {
    if (ignoredOrBlocked(SIGTTIN)) return false;
    const sig_atomic_t before = continuations;
    kill(0, SIGTTIN);
    if (continuations == before) return false;
  }
  return true;
}

}  // namespace

void restoreTerminalSettings() {
  if (terminalDescriptor < 0) return;
  const int saved = errno;
  struct termios settings {};
  if (tcgetattr(terminalDescriptor, &settings) == 0) {
    bool changed = putBack(settings.c_iflag, notes.flippedInput, notes.hadInput);
    changed |= putBack(settings.c_oflag, notes.flippedOutput, notes.hadOutput);
    changed |= putBack(settings.c_lflag, notes.flippedLocal, notes.hadLocal);
    for (int i = 0; i < characterCount; ++i) {
      cc_t& current = settings.c_cc[keyModeCharacters[i].index];
      if (notes.flippedCharacter[i] && current == keyModeCharacters[i].value) {
        current = notes.hadCharacter[i];
        changed = true;
      }
    }
    if (changed) setWithoutStopping(settings);
  }
  notes = Notes{};
  errno = saved;
}

void reapplyTerminalSettings() {
  const int saved = errno;
  applyKeyMode();
  errno = saved;
}

void noteContinued() { continuations = continuations + 1; }

bool terminalEchoesInterruptKey() {
  struct termios settings {};
  if (terminalDescriptor < 0 || tcgetattr(terminalDescriptor, &settings) != 0) return false;
  const tcflag_t shown = ISIG | ECHO | ECHOCTL;
  return (settings.c_lflag & shown) == shown;
}

TerminalSession::TerminalSession() {
  // A read never waits: a wait for input comes before it, and another
  // reader of the terminal (a tool of the same pipeline) may take the key
  // that ended that wait, and leave the terminal's lines whole again.
  const int descriptor = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return;
  if (!isatty(descriptor)) {
    ::close(descriptor);
    return;
  }
  descriptor_ = descriptor;
  terminalDescriptor = descriptor;
}

TerminalSession::~TerminalSession() {
  if (!present()) return;
  {
    HandlersHeldOff held;
    inKeyMode = 0;
    restoreTerminalSettings();
    terminalDescriptor = -1;
  }
  ::close(descriptor_);
}

bool TerminalSession::inForeground() const { return present() && foreground(); }

bool TerminalSession::isTerminalOf(int descriptor) const {
  // /dev/tty shows a device of its own: the terminal behind a descriptor
  // is known as the one whose session is this run's.
  return present() && isatty(descriptor) == 1 && tcgetsid(descriptor) == getsid(0);
}

bool TerminalSession::enterKeyMode() {
  if (!present()) return false;
  if (keyModeDepth_++ > 0) return !keyModeRefused_;
  guardEndingSignals();
  keyModeRefused_ = !waitForForeground();
  if (keyModeRefused_) return false;
  HandlersHeldOff held;
  inKeyMode = 1;
  applyKeyMode();
  return true;
}

void TerminalSession::leaveKeyMode() {
  if (!present() || --keyModeDepth_ > 0) return;
  HandlersHeldOff held;
  inKeyMode = 0;
  restoreTerminalSettings();
}

void TerminalSession::holdKeyMode() {
  if (!present()) return;
  // applyKeyMode does nothing outside key mode or in the background.
  HandlersHeldOff held;
  applyKeyMode();
}

void TerminalSession::discardTypedAhead() const {
  if (!present()) return;
  // Flushing from the background would stop the run with SIGTTOU.
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &previous);
  if (foreground()) tcflush(descriptor_, TCIFLUSH);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace platform
