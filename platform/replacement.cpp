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

// The last component of a name, without the slashes after it; gives
// where it starts in the name, or none when it is too long.
constexpr std::size_t none = ~std::size_t{0};
std::size_t lastComponent(const char* name, char (&into)[NAME_MAX + 1]) {
  std::size_t end = std::strlen(name);
  while (end > 1 && name[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && name[start - 1] != '/') --start;
  if (end - start > NAME_MAX) return none;
  std::memcpy(into, name + start, end - start);
  into[end - start] = '\0';
  return start;
}

// Opens a folder from the folder at (AT_FDCWD: the current one). Where the
// user may write in it but not list it, it is opened as a place only: what
// counts is the right to write there, as for a new file beside the old.
Result<int> openFolder(int at, const char* folder, FileOperation operation) {
  int flags = O_RDONLY;
  for (;;) {
    const int descriptor = openat(at, folder, flags | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) return descriptor;
#ifdef O_PATH
    if (errno == EACCES && flags == O_RDONLY) {
      flags = O_PATH;
      continue;
    }
#endif
    if (errno != EINTR) return codeFromErrno(errno == ENOENT ? ENOTDIR : errno, operation, folder);
  }
}

// Opens the folder given for a replacement of name, and copies the name's
// last component into leaf.
Result<int> openGivenFolder(const char* folder, const char* name, char (&leaf)[NAME_MAX + 1], FileOperation operation) {
  if (lastComponent(name, leaf) == none) return Code::pathNotFound;
  return openFolder(AT_FDCWD, folder, operation);
}

// Opens the folder that name stands in, from the folder at, and copies
// the name's last component into leaf.
Result<int> openFolderOf(int at, const char* name, char (&leaf)[NAME_MAX + 1]) {
  std::size_t length = lastComponent(name, leaf);
  if (length == none) return Code::pathNotFound;
  // All before the last slash: "/" for a name at the root, "." for one
  // without a slash.
  while (length > 1 && name[length - 1] == '/') --length;
  if (length == 0) return openFolder(at, ".", FileOperation::open);
  char folder[PATH_MAX];
  if (length >= sizeof folder) return codeFromErrno(ENAMETOOLONG, FileOperation::open, name);
  std::memcpy(folder, name, length);
  folder[length] = '\0';
  return openFolder(at, folder, FileOperation::open);
}

// The folder where the file that name leads to stands, and its name there:
// the links are followed one by one, each from the folder that holds it.
// No whole path is made, so the folder is found wherever the open found
// the file: however deep, and whatever the user may not search above the
// current folder.
Result<int> openTargetFolder(const char* name, char (&leaf)[NAME_MAX + 1]) {
  int folder = TRY(openFolderOf(AT_FDCWD, name, leaf));
  for (int links = 0;; ++links) {
    char target[PATH_MAX];
    const ssize_t length = readlinkat(folder, leaf, target, sizeof target);
    if (length < 0 && errno == EINVAL) return folder;  // no link: the file itself
    Result<int> next = Code::pathNotFound;
    if (length < 0) {
      next = codeFromErrno(errno, FileOperation::open, name);
    } else if (links == 40 || static_cast<std::size_t>(length) == sizeof target) {
      next = codeFromErrno(links == 40 ? ELOOP : ENAMETOOLONG, FileOperation::open, name);
    } else {
      target[length] = '\0';
      next = openFolderOf(target[0] == '/' ? AT_FDCWD : folder, target, leaf);
    }
    ::close(folder);
    if (!next.ok()) return next.failure();
    folder = next.value();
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
  // Beside the file itself, where its links lead; or in the folder given.
  Result<int> opened = Code::pathNotFound;
  if (folder == nullptr) opened = openTargetFolder(name, replacement->name);
  else opened = openGivenFolder(folder, name, replacement->name, FileOperation::create);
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

bool HostFile::wouldBeReplacedBy(const char* name, const char* folder) const {
  char leaf[NAME_MAX + 1];
  struct stat own {}, target {};
  if (!isOpen() || fstat(descriptor_, &own) != 0) return false;
  const Result<int> opened = openGivenFolder(folder, name, leaf, FileOperation::open);
  if (!opened.ok()) return false;
  // Through the links, as the name is shown: a link there to this file
  // is this file too.
  const bool same = fstatat(opened.value(), leaf, &target, 0) == 0 && target.st_dev == own.st_dev && target.st_ino == own.st_ino;
  ::close(opened.value());
  return same;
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
