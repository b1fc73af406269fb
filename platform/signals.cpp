#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "platform/error_codes.h"
#include "platform/mapped_window.h"
#include "platform/terminal.h"

namespace platform {
namespace {

volatile sig_atomic_t breakFlag = 0;
void (*volatile mappedReadFaultHook)() = nullptr;

void onBreak(int) { breakFlag = 1; }

void onEndSignal(int signalNumber) {
  restoreTerminalSettings();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered once this handler returns
}

// A signal that the parent ignored (a background job of a script, nohup)
// stays ignored.
void onMappedReadFault(int) {
  restoreTerminalSettings();
  if (mappedReadFaultHook != nullptr) mappedReadFaultHook();
  _exit(code::readFault);
}

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a key read must see the break
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
  breakFlag = 0;
  handle(SIGINT, onBreak);
  handle(SIGTERM, onEndSignal);
  handle(SIGHUP, onEndSignal);
  handle(SIGBUS, onMappedReadFault);
  signal(SIGPIPE, SIG_IGN);
}

void setMappedReadFaultHook(void (*hook)()) { mappedReadFaultHook = hook; }

bool breakRequested() { return breakFlag != 0; }
void clearBreakRequest() { breakFlag = 0; }

WaitResult waitForInput(int descriptor, int timeoutMilliseconds) {
  sigset_t blockBreak, previous;
  sigemptyset(&blockBreak);
  sigaddset(&blockBreak, SIGINT);
  sigprocmask(SIG_BLOCK, &blockBreak, &previous);
  WaitResult result;
  if (breakFlag != 0) {
    result = WaitResult::interrupted;
  } else {
    struct pollfd watched {descriptor, POLLIN, 0};
    struct timespec timeout {timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000000L};
    const int ready = ppoll(&watched, 1, timeoutMilliseconds < 0 ? nullptr : &timeout, &previous);
    if (ready > 0) result = WaitResult::ready;
    else if (ready == 0) result = WaitResult::timedOut;
    else if (errno == EINTR) result = breakFlag != 0 ? WaitResult::interrupted : WaitResult::timedOut;
    else result = WaitResult::failed;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

}  // namespace platform
