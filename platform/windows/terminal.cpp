// SPDX-License-Identifier: MIT
// The console of a Windows run: its input (CONIN$) is the keyboard, even
// when standard input is redirected. Keys are read as console input
// events, which the line and echo modes do not touch; key mode only makes
// sure that Ctrl-C is the break key (processed input) rather than a key.
// The mode flipped is noted with the value it had and put back at every
// end, unless another program changed it meanwhile.
#include "platform/terminal.h"

#include <windows.h>

#include "platform/windows/handles.h"

namespace platform {
namespace {

constexpr DWORD keyModeOn = ENABLE_PROCESSED_INPUT;

// Shared with the console event handler, which restores from its own thread.
HANDLE consoleInput = nullptr;
volatile LONG flipped = 0;   // the bits of the mode this run turned on

void applyKeyMode() {
  DWORD mode = 0;
  if (!GetConsoleMode(consoleInput, &mode)) return;
  const DWORD turningOn = keyModeOn & ~mode;
  if (turningOn == 0) return;
  if (SetConsoleMode(consoleInput, mode | turningOn))
    InterlockedOr(&flipped, static_cast<LONG>(turningOn));
}

}  // namespace

void restoreTerminalSettings() {
  if (consoleInput == nullptr) return;
  const auto ours = static_cast<DWORD>(InterlockedExchange(&flipped, 0));
  DWORD mode = 0;
  if (ours == 0 || !GetConsoleMode(consoleInput, &mode)) return;
  // Only what still holds as this run set it goes back.
  const DWORD stillOurs = ours & mode;
  if (stillOurs != 0) SetConsoleMode(consoleInput, mode & ~stillOurs);
}

// No run is stopped and continued here, so no setting is given back to be
// taken up again; and the console shows no ^C of its own.
void reapplyTerminalSettings() {}
void noteContinued() {}
bool terminalEchoesInterruptKey() { return false; }

TerminalSession::TerminalSession() {
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (!windows::isConsole(input)) {
    if (windows::usable(input)) CloseHandle(input);
    return;
  }
  descriptor_ = windows::fromHandle(input);
  consoleInput = input;
}

TerminalSession::~TerminalSession() {
  if (!present()) return;
  restoreTerminalSettings();
  consoleInput = nullptr;
  CloseHandle(windows::toHandle(descriptor_));
}

bool TerminalSession::inForeground() const { return present(); }

bool TerminalSession::isTerminalOf(int descriptor) const {
  return present() && windows::isConsole(windows::toHandle(descriptor));
}

bool TerminalSession::enterKeyMode() {
  if (!present()) return false;
  if (keyModeDepth_++ > 0) return true;
  applyKeyMode();
  return true;
}

void TerminalSession::leaveKeyMode() {
  if (!present() || --keyModeDepth_ > 0) return;
  restoreTerminalSettings();
}

void TerminalSession::discardTypedAhead() const {
  if (present()) FlushConsoleInputBuffer(windows::toHandle(descriptor_));
}

}  // namespace platform
