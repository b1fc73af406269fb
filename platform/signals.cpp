// SPDX-License-Identifier: MIT
#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace platform {

namespace detail {
volatile sig_atomic_t breakFlag = 0;
}
volatile sig_atomic_t breakEchoed = 0;

namespace {

using detail::breakFlag;
bool brokenPipeIgnoredByParent = false;
struct sigaction previousAction[NSIG];

// The interrupt key of the terminal (the kernel sends it) may have been
// echoed as ^C by the terminal itself; a kill(1) is echoed by nobody.
void onBreak(int, siginfo_t* info, void*) {
  const int saved = errno;
  breakEchoed = info != nullptr && info->si_code == SI_KERNEL && terminalEchoesInterruptKey();
  breakFlag = 1;
  errno = saved;
}

// A fault of the program itself: the faulting instruction runs again once
// the handler returns, and faults again under the previous action.
bool isFault(int number, const siginfo_t* info) {
  const bool faultSignal = number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE ||
                           number == SIGTRAP || number == SIGSYS;
  return faultSignal && info != nullptr && info->si_code > 0;
}

// The file an ending signal removes.
volatile sig_atomic_t removalFolder = -1;
const char* volatile removalName = nullptr;

void onEndSignal(int number, siginfo_t* info, void*) {
  const int saved = errno;
  if (removalFolder >= 0) unlinkat(removalFolder, removalName, 0);
  restoreTerminalSettings();
  sigaction(number, &previousAction[number], nullptr);
  if (!isFault(number, info)) raise(number);  // delivered once this handler returns
  errno = saved;
}

// The signal, delivered with the system's own action now: to a run that
// ends by it, or stops by it (async-signal-safe, for onStop).
void raiseWithDefaultAction(int number) {
  signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
}

void onStop(int);

void catchStop() {
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

// The shell gets the terminal as the run found it; the run stops inside
// raise() and goes on there when it is continued.
void onStop(int) {
  const int saved = errno;
  restoreTerminalSettings();
  raiseWithDefaultAction(SIGTSTP);
  catchStop();
  reapplyTerminalSettings();
  errno = saved;
}

// Continued after any stop (SIGSTOP too): whoever had the terminal
// meanwhile may have changed its settings.
void onContinue(int) {
  const int saved = errno;
  noteContinued();
  reapplyTerminalSettings();
  errno = saved;
}

bool ignoredByParent(int number) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Installs the handler unless the parent ignored the signal, which then
// stays ignored: one call, and a second only to put SIG_IGN back.
void handle(int number, void (*handler)(int, siginfo_t*, void*), struct sigaction* previous) {
  struct sigaction action {}, before {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a waiting read or write must see the break
  if (sigaction(number, &action, &before) != 0) return;  // a number the C library keeps
  if (before.sa_handler == SIG_IGN) sigaction(number, &before, nullptr);
  if (previous != nullptr) *previous = before;
}

void handleEnd(int number) { handle(number, onEndSignal, &previousAction[number]); }

// Signals that do not end the process by default, or are handled apart.
bool handledApart(int number) {
  switch (number) {
    case SIGINT: case SIGKILL: case SIGSTOP: case SIGPIPE: case SIGXFSZ: case SIGCHLD: case SIGCONT:
    case SIGTSTP: case SIGTTIN: case SIGTTOU: case SIGURG: case SIGWINCH:
      return true;
    default:
      return false;
  }
}

}  // namespace

void installSignalHandlers() {
  breakFlag = 0;
  handle(SIGINT, onBreak, nullptr);
  // Ignored so that a write to a pipe whose reader has gone comes back with
  // EPIPE: only the output's pipe ends the run, never the screen's.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &before);
  brokenPipeIgnoredByParent = before.sa_handler == SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
}

// The other signals matter only once the run has something to put right
// at its end: the terminal's settings, or a new file to remove.
void guardEndingSignals() {
  static bool guarded = false;
  if (guarded) return;
  guarded = true;
  for (int number = 1; number < NSIG; ++number) {
    if (!handledApart(number)) handleEnd(number);
  }
  if (!ignoredByParent(SIGTSTP)) catchStop();
  // Caught whatever the parent did with it: a run waiting for the
  // foreground learns from it that it was stopped and continued.
  struct sigaction continued {};
  continued.sa_handler = onContinue;
  sigemptyset(&continued.sa_mask);
  sigaction(SIGCONT, &continued, nullptr);
}

void endRunOnBrokenPipe() {
  if (brokenPipeIgnoredByParent) return;
  restoreTerminalSettings();
  raiseWithDefaultAction(SIGPIPE);
}

bool breakEchoedByTerminal() { return breakEchoed != 0; }

void removeAtSignalEnd(int folder, const char* name) {
  guardEndingSignals();
  removalFolder = -1;
  removalName = name;
  removalFolder = folder;
}

void keepAtSignalEnd() { removalFolder = -1; }

int endByBreak() {
  raiseWithDefaultAction(SIGINT);
  return exitStatusOf(Code::breakKey);
}

namespace {

// Waits for the descriptor to be ready for the events, with the break key
// let through only inside the wait, so that no break goes unseen between
// the test of its flag and the wait.
Result<bool> waitFor(int descriptor, short events, int timeoutMilliseconds) {
  sigset_t blockBreak, previous;
  sigemptyset(&blockBreak);
  sigaddset(&blockBreak, SIGINT);
  sigprocmask(SIG_BLOCK, &blockBreak, &previous);
  Result<bool> result = Code::breakKey;
  if (breakFlag == 0) {
    struct pollfd watched {descriptor, events, 0};
    struct timespec timeout {timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000000L};
    const int ready = ppoll(&watched, 1, timeoutMilliseconds < 0 ? nullptr : &timeout, &previous);
    if (ready >= 0) result = ready > 0;
    else if (errno != EINTR) result = Code::generalFailure;
    else if (breakFlag == 0) result = false;  // another signal: as if the time ran out
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

}  // namespace

Result<bool> waitForInput(int descriptor, int timeoutMilliseconds) {
  return waitFor(descriptor, POLLIN, timeoutMilliseconds);
}

Result<bool> waitForOutput(int descriptor, int timeoutMilliseconds) {
  return waitFor(descriptor, POLLOUT, timeoutMilliseconds);
}

}  // namespace platform
