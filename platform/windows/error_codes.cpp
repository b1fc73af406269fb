// SPDX-License-Identifier: MIT
#include <cerrno>

#include "platform/windows/handles.h"
#include "platform/windows/system_errors.h"

namespace platform {
namespace {

// True when the folder part of a name (all before its last '\' or '/') is
// missing or is no folder. A name without a folder part lives in the
// current folder.
bool folderMissing(const char* name) {
  if (name == nullptr) return false;
  const char* separator = nullptr;
  for (const char* c = name; *c != '\0'; ++c)
    if (*c == '\\' || *c == '/') separator = c;
  if (separator == nullptr) return false;
  const auto length = separator == name ? std::size_t{1} : static_cast<std::size_t>(separator - name);
  const windows::WideName folder(name, length);
  if (folder.text() == nullptr) return false;  // not to be looked at: the file is what is missing
  const DWORD attributes = GetFileAttributesW(folder.text());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// The C library's errno, for the few of its calls that set it; the Windows
// C library has no EDQUOT or ENOMEDIUM.
Code codeFromErrno(int error, FileOperation operation, const char* name) {
  switch (error) {
    case ENOENT: return folderMissing(name) ? Code::pathNotFound : Code::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return Code::pathNotFound;
    case EMFILE:
    case ENFILE: return Code::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return Code::accessDenied;
    case EBADF: return Code::invalidHandle;
    case ENOMEM: return Code::outOfMemory;
    case ENOSPC:
    case EFBIG: return Code::diskFull;
    case EROFS: return Code::writeProtected;
    case ENXIO:
    case ENODEV: return Code::notReady;
    case EIO: return operation == FileOperation::read ? Code::readFault : Code::writeFault;
    default: return Code::generalFailure;
  }
}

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
