// SPDX-License-Identifier: MIT
// What the Windows host files share: a handle kept in the int of the
// shared headers (Windows handles hold 32 significant bits, so the value
// may be truncated and sign-extended), the test for a console, the wait
// that the break key leaves, the file a console event removes, and the
// wide form of a name.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/expected.h"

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

// Waits until the object is signalled (true) or the timeout runs out
// (false). The break key ends the wait with its code.
Result<bool> waitForObject(HANDLE object, DWORD timeoutMilliseconds);

// The new file of a replacement that is not complete, by its full wide
// path (which must stay valid until keepAtSignalEnd): a console event that
// ends the run (the window closed, a logoff, a shutdown) removes it.
void removeFileAtSignalEnd(const wchar_t* path);

// Whether the path leads to the open file, on its volume.
bool leadsToFileOf(const wchar_t* path, HANDLE file);

// The wide form of a name, for as long as this lives: a word of the
// command line opens by the wide text it was given as; any other name is
// code page 866, converted into memory of its own.
class WideName {
 public:
  explicit WideName(const char* name);
  // The first length bytes of a name, always converted.
  WideName(const char* name, std::size_t length);
  WideName(const WideName&) = delete;
  WideName& operator=(const WideName&) = delete;
  ~WideName();

  // Null when there was no memory for the conversion.
  const wchar_t* text() const { return text_; }

 private:
  void convert(const char* name, std::size_t length);

  const wchar_t* text_ = nullptr;
  wchar_t* owned_ = nullptr;
};

}  // namespace platform::windows
