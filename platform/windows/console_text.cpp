// SPDX-License-Identifier: MIT
#include "platform/windows/console_text.h"

#include "platform/cp866.h"
#include "platform/windows/handles.h"

namespace platform::windows {
namespace {

// Sends code page 866 text to a screen handle by one of three routes. A console gets it converted
// to UTF-16 in runs of at most 256 characters, a pipe goes through the stream worker so that a
// stalled reader can be left, and other handles get plain WriteFile calls. A failure on any route
// drops the rest without a word to the caller.
void writeConsole(HANDLE console, const char* bytes, std::size_t count) {
  wchar_t wide[256];
  while (count > 0) {
    DWORD length = 0;
    for (; length < 256 && count > 0; ++length, ++bytes, --count)
      wide[length] = static_cast<wchar_t>(cp866::toCodePoint(static_cast<std::uint8_t>(*bytes)));
    DWORD written = 0;
    if (!WriteConsoleW(console, wide, length, &written, nullptr)) return;
  }
}

}  // namespace

void writeScreenText(HANDLE handle, const char* bytes, std::size_t count, StreamWait wait) {
  if (!usable(handle)) return;
  if (isConsole(handle)) {
    writeConsole(handle, bytes, count);
    return;
  }
  const bool pipe = GetFileType(handle) == FILE_TYPE_PIPE;
  while (count > 0) {
    DWORD put = 0;
    if (pipe) {
      const Transfer sent = writeStream(handle, bytes, count, wait);
      if (!sent.ok()) return;
      put = sent.value();
    } else {
      const DWORD piece = count < (1u << 30) ? static_cast<DWORD>(count) : (1u << 30);
      if (!WriteFile(handle, bytes, piece, &put, nullptr)) return;
    }
    if (put == 0) return;
    bytes += put;
    count -= put;
  }
}

}  // namespace platform::windows
