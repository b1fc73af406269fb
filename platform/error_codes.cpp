// SPDX-License-Identifier: MIT
#include "platform/error_codes.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace platform {
namespace {

// True when the folder part of a name (all before its last '/') is missing
// or is no folder. A name without a folder part lives in the current folder.
bool folderMissing(const char* name) {
  if (name == nullptr) return false;
  const std::string path(name);
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

}  // namespace

std::uint16_t codeFromErrno(int error, FileOperation operation, const char* name) {
  switch (error) {
    case ENOENT: return folderMissing(name) ? code::pathNotFound : code::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return code::pathNotFound;
    case EMFILE:
    case ENFILE: return code::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return code::accessDenied;
    case EBADF: return code::invalidHandle;
    case ENOMEM: return code::outOfMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return code::diskFull;
    case EROFS: return code::writeProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return code::notReady;
    case EIO: return operation == FileOperation::read ? code::readFault : code::writeFault;
    default: return code::generalFailure;
  }
}

}  // namespace platform
