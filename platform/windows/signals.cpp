// SPDX-License-Identifier: MIT
// The break key of a Windows console: Ctrl-C and Ctrl-Break reach a
// handler that Windows runs on a thread of its own. It raises the flag
// that the frame asks at every line, and signals an event that every wait
// of the host layer watches, so that a wait is left at once. Closing the
// console window, logging off and shutting down end the run after the
// console's modes are put back and the new file of a replacement that is
// not complete is removed.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/windows/handles.h"

namespace platform {

namespace detail {
volatile sig_atomic_t breakFlag = 0;
}

namespace {

using detail::breakFlag;
HANDLE breakEvent = nullptr;  // manual reset: set by every break, reset only once the flag is cleared

// The file a console event that ends the run removes. The handler runs on
// a thread of its own: the lock keeps the path from being given up while
// the handler removes it.
SRWLOCK removalLock = SRWLOCK_INIT;
const wchar_t* removalPath = nullptr;
wchar_t* convertedRemovalPath = nullptr;  // a name given in code page 866, in memory of its own

void setRemovalPath(const wchar_t* path, wchar_t* converted) {
  AcquireSRWLockExclusive(&removalLock);
  wchar_t* const previous = convertedRemovalPath;
  removalPath = path;
  convertedRemovalPath = converted;
  ReleaseSRWLockExclusive(&removalLock);
  std::free(previous);
}

// The new file is open: it was made with FILE_SHARE_DELETE, so it is
// removed once the end of the process closes it.
void removePendingFile() {
  AcquireSRWLockExclusive(&removalLock);
  if (removalPath != nullptr) DeleteFileW(removalPath);
  removalPath = nullptr;
  ReleaseSRWLockExclusive(&removalLock);
}

// The break key only raises the flag: the run ends by its own path, which
// removes a new file that is not complete.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    breakFlag = 1;
    if (breakEvent != nullptr) SetEvent(breakEvent);
    return TRUE;
  }
  removePendingFile();
  restoreTerminalSettings();
  return FALSE;  // the default handler ends the process
}

}  // namespace

void installSignalHandlers() {
  breakFlag = 0;
  breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// The handler installed at the start answers the events that end a run
// too: nothing is left to install.
void guardEndingSignals() {}

// Windows has no echo of ^C of its own: the tools show it.
bool breakEchoedByTerminal() { return false; }

// The name is a path on its own here (the folder is not used): relative
// to the current folder, which a run never changes.
void removeAtSignalEnd(int, const char* name) {
  const windows::WideName wide(name);
  wchar_t* copy = nullptr;
  if (wide.text() != nullptr) {
    const std::size_t length = wcslen(wide.text());
    copy = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (copy != nullptr) wmemcpy(copy, wide.text(), length + 1);
  }
  setRemovalPath(copy, copy);
}

void keepAtSignalEnd() { setRemovalPath(nullptr, nullptr); }

// The break key ends no Windows program by a signal: the run ends with its
// code.
int endByBreak() { return exitStatusOf(Code::breakKey); }

// A pipe whose reader has gone ends the run quietly, as SIGPIPE ends a
// filter on POSIX hosts, and with the same status.
void endRunOnBrokenPipe() {
  constexpr int brokenPipeSignal = 13;  // SIGPIPE's number there
  restoreTerminalSettings();
  ExitProcess(static_cast<UINT>(exitStatusOfSignal(brokenPipeSignal)));
}

Result<bool> waitForInput(int descriptor, int timeoutMilliseconds) {
  return windows::waitForObject(windows::toHandle(descriptor),
                                timeoutMilliseconds < 0 ? INFINITE : static_cast<DWORD>(timeoutMilliseconds));
}

// A handle shows no room to write: it is there at once, unless the break
// key came first. A write that must wait for a pipe goes to the stream
// worker, whose wait the break key leaves.
Result<bool> waitForOutput(int, int) {
  if (breakFlag != 0) return Code::breakKey;
  return true;
}

namespace windows {

void removeFileAtSignalEnd(const wchar_t* path) { setRemovalPath(path, nullptr); }

Result<bool> waitForObject(HANDLE object, DWORD timeoutMilliseconds) {
  for (;;) {
    if (breakFlag != 0) return Code::breakKey;
    HANDLE watched[2] = {object, breakEvent};
    const DWORD count = breakEvent != nullptr ? 2 : 1;
    const DWORD woken = WaitForMultipleObjects(count, watched, FALSE, timeoutMilliseconds);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken == WAIT_TIMEOUT) return false;
    if (woken != WAIT_OBJECT_0 + 1) return Code::generalFailure;
    // A break already dealt with leaves the event set; a new one sets the
    // flag before the event, and the flag is asked again.
    if (breakFlag == 0) ResetEvent(breakEvent);
  }
}

}  // namespace windows
}  // namespace platform
