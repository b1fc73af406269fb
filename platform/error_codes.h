// SPDX-License-Identifier: MIT
// The codes of the host's failures (errno on POSIX hosts), as codes.h
// numbers them.
#pragma once

#include "platform/codes.h"

namespace platform {

enum class FileOperation { open, create, read, write, close };

// The code of a failed operation's errno (POSIX hosts; Windows has its
// own table of system errors). The name is the file name of an open or
// create; for ENOENT it tells a missing file (2) from a missing folder (3).
Code codeFromErrno(int error, FileOperation operation, const char* name = nullptr);

}  // namespace platform
