// SPDX-License-Identifier: MIT
// The Windows error codes of failed file operations, as codes.h numbers
// them. Windows keeps DOS's own numbers for the first of them.
#pragma once

#include <windows.h>

#include "platform/error_codes.h"

namespace platform::windows {

Code codeFromSystemError(DWORD error, FileOperation operation);

// True for the errors of a write to a pipe whose reader has gone.
inline bool isBrokenPipe(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace platform::windows
