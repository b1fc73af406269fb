// SPDX-License-Identifier: MIT
// Text for a screen handle: a console gets the code page 866 bytes as
// UTF-16 through WriteConsoleW, right whatever code page the console has;
// a file or pipe gets the bytes as they are.
#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/windows/stream_worker.h"

namespace platform::windows {

// Writes all the bytes, or as many as the handle takes; the screen never
// fails.
void writeScreenText(HANDLE handle, const char* bytes, std::size_t count, StreamWait wait);

}  // namespace platform::windows
