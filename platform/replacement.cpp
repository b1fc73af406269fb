// SPDX-License-Identifier: MIT
// A new file that takes the place of an old one only once it is complete:
// made beside it under a hidden name, flushed to the disk, renamed over it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host_file.h"
#include "platform/signals.h"

namespace platform {

struct HostFile::Replacement {
  int folder = -1;
  bool keepDate = false;
  struct timespec times[2]{};  // the old file's access and modification times
  char name[NAME_MAX + 1]{};   // the old file's name in the folder
  char newName[NAME_MAX + 1]{};
};

namespace {

// The last component of a name, without the slashes after it.
const char* lastComponent(const char* name, char (&into)[NAME_MAX + 1]) {
  std::size_t end = std::strlen(name);
  while (end > 1 && name[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && name[start - 1] != '/') --start;
  if (end - start > NAME_MAX) return nullptr;
  std::memcpy(into, name + start, end - start);
  into[end - start] = '\0';
  return into;
}

Result<int> openFolder(const char* folder) {
  for (;;) {
    const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) return descriptor;
    if (errno != EINTR) return codeFromErrno(errno == ENOENT ? ENOTDIR : errno, FileOperation::create, folder);
  }
}

// Makes the new file under a hidden name of its own in the folder: never
// one that exists, never through a link.
Result<int> createNew(int folder, const char* name, char (&newName)[NAME_MAX + 1]) {
  unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(std::time(nullptr));
  for (int tries = 0; tries < 100; ++tries) {
    seed = seed * 1103515245u + 12345u;
    const int length = std::snprintf(newName, sizeof newName, ".%.*s.%06x", NAME_MAX - 8, name, seed & 0xFFFFFFu);
    if (length < 0 || length > NAME_MAX) return Code::pathNotFound;
    const int descriptor = openat(folder, newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (descriptor >= 0) return descriptor;
    if (errno == EINTR || errno == EEXIST) continue;
    return codeFromErrno(errno, FileOperation::create);
  }
  return Code::accessDenied;
}

// The old file's mode, and its owner and group as far as the user may give
// them: root gives both, a member of the group the group alone.
void takeOver(int descriptor, const struct stat& old) {
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0 && fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The user's own owner and group, then.
  }
  // After the owner: a change of owner drops the set-user and set-group bits.
  fchmod(descriptor, old.st_mode & 07777);
}

}  // namespace

Result<void> HostFile::openReplacement(const char* name, const char* folder, const HostFile& original,
                                       bool keepDate) {
  drop();
  struct stat old {};
  if (!original.isOpen() || fstat(original.descriptor_, &old) != 0) return Code::invalidHandle;
  auto* replacement = static_cast<Replacement*>(std::calloc(1, sizeof(Replacement)));
  if (replacement == nullptr) return Code::outOfMemory;
  replacement->keepDate = keepDate;
  replacement->times[0] = old.st_atim;
  replacement->times[1] = old.st_mtim;
  // Beside the file itself, where its links lead.
  char* target = nullptr;
  if (folder == nullptr) {
    target = realpath(name, nullptr);
    if (target == nullptr) {
      const Code code = codeFromErrno(errno, FileOperation::open, name);
      std::free(replacement);
      return code;
    }
    name = target;
  }
  const char* leaf = lastComponent(name, replacement->name);
  Result<int> opened = Code::pathNotFound;
  if (leaf != nullptr) {
    if (folder != nullptr) {
      opened = openFolder(folder);
    } else {
      // The target's folder: all before its last slash ("/" for a file at the root).
      char* slash = std::strrchr(target, '/');
      slash[slash == target ? 1 : 0] = '\0';
      opened = openFolder(target);
    }
  }
  std::free(target);
  if (!opened.ok()) {
    std::free(replacement);
    return opened.failure();
  }
  replacement->folder = opened.value();
  const Result<int> created = createNew(replacement->folder, replacement->name, replacement->newName);
  if (!created.ok()) {
    ::close(replacement->folder);
    std::free(replacement);
    return created.failure();
  }
  takeOver(created.value(), old);
  replacement_ = replacement;
  removeAtSignalEnd(replacement->folder, replacement->newName);
  return adopt(created.value(), FileOperation::create, true);
}

Result<void> HostFile::completeReplacement() {
  Replacement& replacement = *replacement_;
  Code failure{};
  if (replacement.keepDate) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, replacement.times[1]};
    futimens(descriptor_, times);
  }
  while (fsync(descriptor_) != 0) {
    if (errno != EINTR) {
      failure = codeFromErrno(errno, FileOperation::write);
      break;
    }
  }
  if (!isFailure(failure) && ::close(descriptor_) != 0 && errno != EINTR)
    failure = codeFromErrno(errno, FileOperation::close);
  else if (isFailure(failure))
    ::close(descriptor_);
  descriptor_ = -1;
  // The break key, pressed while the result went to the disk, still
  // leaves the old file as it was.
  if (!isFailure(failure) && breakRequested()) failure = Code::breakKey;
  if (!isFailure(failure) && renameat(replacement.folder, replacement.newName, replacement.folder, replacement.name) != 0)
    failure = codeFromErrno(errno, FileOperation::close);
  if (isFailure(failure)) {
    unlinkat(replacement.folder, replacement.newName, 0);
  } else {
    while (fsync(replacement.folder) != 0 && errno == EINTR) {
    }
  }
  keepAtSignalEnd();
  ::close(replacement.folder);
  std::free(replacement_);
  replacement_ = nullptr;
  if (isFailure(failure)) return failure;
  return {};
}

void HostFile::dropReplacement() {
  Replacement& replacement = *replacement_;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  unlinkat(replacement.folder, replacement.newName, 0);
  keepAtSignalEnd();
  ::close(replacement.folder);
  std::free(replacement_);
  replacement_ = nullptr;
}

}  // namespace platform
