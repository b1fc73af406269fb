// SPDX-License-Identifier: MIT
// What the Windows host files share: a handle kept in the int of the
// shared headers (Windows handles hold 32 significant bits, so the value
// may be truncated and sign-extended), the test for a console, the wait
// that the break key leaves, and the wide form of a name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/signals.h"

namespace platform::windows {

inline HANDLE toHandle(int value) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value)); }
inline int fromHandle(HANDLE handle) {
  return static_cast<int>(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(handle)));
}

inline bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

inline bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return usable(handle) && GetConsoleMode(handle, &mode) != 0;
}

// Waits until the object is signalled, the timeout runs out, or the break
// key is pressed.
WaitResult waitForObject(HANDLE object, DWORD timeoutMilliseconds);

// The wide form of a name: a name of the command line opens by the wide
// text it was given as; any other is code page 866.
std::wstring wideName(const char* name);

}  // namespace platform::windows
