// SPDX-License-Identifier: MIT
#include "platform/windows/handles.h"
#include "platform/windows/system_errors.h"

namespace platform {

namespace windows {

Code codeFromSystemError(DWORD error, FileOperation operation) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return Code::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return Code::pathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return Code::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Code::accessDenied;
    case ERROR_INVALID_HANDLE: return Code::invalidHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return Code::outOfMemory;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return Code::diskFull;
    case ERROR_IO_DEVICE: return operation == FileOperation::read ? Code::readFault : Code::writeFault;
    default: break;
  }
  // The device errors, write-protected (19) to read fault (30), are DOS's
  // critical errors 0 to 11, reported as 150 to 161.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_READ_FAULT) return deviceFailure(error - ERROR_WRITE_PROTECT);
  return Code::generalFailure;
}

}  // namespace windows
}  // namespace platform
