// SPDX-License-Identifier: MIT
#include "platform/error_codes.h"

#include <cerrno>
#include <cstring>
#include <limits.h>
#include <sys/stat.h>

namespace platform {
namespace {

// True when the folder part of a name (all before its last '/') is missing
// or is no folder. A name without a folder part lives in the current folder.
bool folderMissing(const char* name) {
  if (name == nullptr) return false;
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return false;
  char folder[PATH_MAX];
  const auto length = slash == name ? std::size_t{1} : static_cast<std::size_t>(slash - name);
  if (length >= sizeof folder) return true;  // too long to be found
  std::memcpy(folder, name, length);
  folder[length] = '\0';
  struct stat info {};
  return stat(folder, &info) != 0 || !S_ISDIR(info.st_mode);
}

}  // namespace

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
    case EDQUOT:
    case EFBIG: return Code::diskFull;
    case EROFS: return Code::writeProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return Code::notReady;
    case EIO: return operation == FileOperation::read ? Code::readFault : Code::writeFault;
    default: return Code::generalFailure;
  }
}

}  // namespace platform
