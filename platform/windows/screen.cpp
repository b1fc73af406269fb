// SPDX-License-Identifier: MIT
// The screen of a Windows host: standard error, and for the questions the
// console itself when the keyboard is the console and standard error is
// not. A console shows the texts through WriteConsoleW; a redirected
// screen gets the code page 866 bytes.
#include "platform/screen.h"

#include <windows.h>

#include "platform/windows/console_text.h"
#include "platform/windows/handles.h"

namespace platform::screen {
namespace {

HANDLE consoleOutput = nullptr;  // CONOUT$, for the questions when standard error is redirected

HANDLE handleOf(Target target) {
  if (target == Target::questions && consoleOutput != nullptr) return consoleOutput;
  return GetStdHandle(STD_ERROR_HANDLE);
}

}  // namespace

void showQuestionsOn(const TerminalSession& terminal) {
  if (!terminal.present() || windows::isConsole(GetStdHandle(STD_ERROR_HANDLE))) return;
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (windows::usable(console)) consoleOutput = console;
}

void show(Target target, const char* bytes, std::size_t count) {
  windows::writeScreenText(handleOf(target), bytes, count, windows::StreamWait::untilBreak);
}

void showBreak(Target target) { windows::writeScreenText(handleOf(target), "^C\n", 3, windows::StreamWait::aMoment); }

void clear() {
  const HANDLE screen = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!windows::isConsole(screen) || !GetConsoleScreenBufferInfo(screen, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(screen, L' ', cells, home, &done);
  FillConsoleOutputAttribute(screen, info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(screen, home);
}

// A console whose only process is this run was made for it: a program
// started from Explorer gets a window of its own that closes with it. A
// console without a window shown (a pseudo console, Wine's console in a
// terminal) belongs to a terminal that stays.
bool madeForThisRun() {
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  const HWND window = GetConsoleWindow();
  if (window == nullptr) return false;
  // Whether its window is shown is user32's to tell, which the programs do
  // not import: it is looked up only here, at the end of a failed run.
  const HMODULE user = LoadLibraryW(L"user32.dll");
  if (user == nullptr) return false;
  using IsWindowVisibleCall = BOOL(WINAPI*)(HWND);
  const auto isWindowVisible =
      reinterpret_cast<IsWindowVisibleCall>(reinterpret_cast<void*>(GetProcAddress(user, "IsWindowVisible")));
  const bool shown = isWindowVisible != nullptr && isWindowVisible(window) != 0;
  FreeLibrary(user);
  return shown;
}

}  // namespace platform::screen
