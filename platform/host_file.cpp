// SPDX-License-Identifier: MIT
#include "platform/host_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/signals.h"

namespace platform {
namespace {

// The standard descriptors that were closed when the run started: they hold
// /dev/null now, and "-" must not pass that off as the stream it names.
bool closedAtStart[STDERR_FILENO + 1] = {};

// A folder falls through to stream here: adopt() turns folders away before asking, and in
// sameExistingFile() a stream matches nothing.
FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::regular;
  if (S_ISBLK(mode)) return FileKind::blockDevice;
  if (S_ISCHR(mode)) return FileKind::characterDevice;
  return FileKind::stream;
}

// The identity of a file; the descriptor, open on it or -1, tells the file
// behind a loop device.
DataIdentity identityOf(const struct stat& info, int descriptor) {
  DataIdentity identity{kindOf(info.st_mode), info.st_dev, info.st_ino, {}};
  if (identity.kind == FileKind::blockDevice) {
    // The st_dev of a device node is only the file system the node lies in. The st_rdev is the
    // device itself, so two nodes for one disk compare equal.
    identity.device = info.st_rdev;
    // The query needs an open descriptor. With -1 the backing keeps its default and the device is
    // known by its number alone.
    if (descriptor >= 0 && isLoopDevice(info.st_rdev)) identity.backing = loopBackingFile(descriptor);
  }
  return identity;
}

// The known flag is tested before the numbers, so a loop device whose query failed is not matched
// by values that were never filled in.
bool isBackingFileOf(const DataIdentity& file, const DataIdentity& loop) {
  return file.kind == FileKind::regular && loop.kind == FileKind::blockDevice && loop.backing.known &&
         loop.backing.device == file.device && loop.backing.inode == file.inode;
}

// Character devices and streams match nothing, not even themselves, since they hold no data that a
// run could overwrite. A mixed pair is tried both ways round, because either side may be the loop
// device.
bool sameData(const DataIdentity& a, const DataIdentity& b) {
  if (a.kind == FileKind::regular && b.kind == FileKind::regular) return a.device == b.device && a.inode == b.inode;
  if (a.kind == FileKind::blockDevice && b.kind == FileKind::blockDevice) return a.device == b.device;
  return isBackingFileOf(a, b) || isBackingFileOf(b, a);
}

// The identity of a named file; false when it does not exist. A loop
// device is opened, for reading only, to learn its file.
bool identityOfName(const char* name, DataIdentity& identity) {
  struct stat info {};
  if (stat(name, &info) != 0) return false;
  // This stays -1 for all but a loop device, so a FIFO or an ordinary file is not opened merely to
  // be compared. If the open of a loop device fails, the name still gets an identity, without its
  // backing file.
  int descriptor = -1;
  if (S_ISBLK(info.st_mode) && isLoopDevice(info.st_rdev))
    descriptor = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  identity = identityOf(info, descriptor);
  if (descriptor >= 0) ::close(descriptor);
  return true;
}

// Opens a name, resuming after every signal but the break key.
OpenResult openName(const char* name, int flags, FileOperation operation, int& descriptor) {
  for (;;) {
    // O_CLOEXEC keeps the descriptor from programs the run starts, and O_NOCTTY keeps a terminal
    // opened by name from becoming the controlling one. The mode counts only when O_CREAT is among
    // the flags.
    descriptor = ::open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor >= 0) return {0, false};
    if (errno != EINTR) return {codeFromErrno(errno, operation, name), false};
    // The descriptor is -1 here as after a failure, so callers test that alone and pass the result
    // on.
    if (breakRequested()) return {0, true};
  }
}

// Goes on after short writes: if 4 of 10 bytes are taken, the next turn offers the remaining 6. A
// signal, the break key included, just repeats the write.
void writeWhole(int descriptor, const void* bytes, std::size_t count) {
  auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t put = ::write(descriptor, next, count);
    if (put < 0 && errno == EINTR) continue;
    // A result of 0 ends the loop as an error does, since repeating it might never make progress.
    if (put <= 0) return;
    next += put;
    count -= static_cast<std::size_t>(put);
  }
}

}  // namespace

HostFile::~HostFile() {
  if (isOpen() && owned_) ::close(descriptor_);
}

// Takes charge of the descriptor even on failure: an owned one is closed here, so callers have
// nothing to clean up. The members are set only after both checks, which leaves the object closed
// when a code is returned.
std::uint16_t HostFile::adopt(int descriptor, FileOperation operation, bool owned) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) {
    // The close below may change errno, so it is saved first.
    const int error = errno;
    if (owned) ::close(descriptor);
    return codeFromErrno(error, operation);
  }
  // POSIX lets a folder be opened for reading, so it has to be refused here. An open for writing
  // already fails with EISDIR, which gives the same code.
  if (S_ISDIR(info.st_mode)) {
    if (owned) ::close(descriptor);
    return code::accessDenied;
  }
  descriptor_ = descriptor;
  owned_ = owned;
  identity_ = identityOf(info, descriptor);
  sizeWhenOpened_ = identity_.kind == FileKind::regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  return 0;
}

OpenResult HostFile::openForReading(const char* name) {
  // Releases a file still held, whose descriptor adopt() would otherwise overwrite and leak.
  close();
  int descriptor = -1;
  const OpenResult opened = openName(name, O_RDONLY, FileOperation::open, descriptor);
  if (descriptor < 0) return opened;
  return {adopt(descriptor, FileOperation::open, true), false};
}

OpenResult HostFile::openForWriting(const char* name) {
  close();
  int descriptor = -1;
  const OpenResult opened = openName(name, O_WRONLY | O_CREAT, FileOperation::create, descriptor);
  if (descriptor < 0) return opened;
  return {adopt(descriptor, FileOperation::create, true), false};
}

std::uint16_t HostFile::useStandardInput() {
  close();
  if (closedAtStart[STDIN_FILENO]) return code::invalidHandle;
  return adopt(STDIN_FILENO, FileOperation::open, true);
}

std::uint16_t HostFile::useStandardOutput() {
  close();
  if (closedAtStart[STDOUT_FILENO]) return code::invalidHandle;
  // Passed as owned, so close() really closes descriptor 1 and can report a failure that shows
  // only then.
  return adopt(STDOUT_FILENO, FileOperation::create, true);
}

std::uint16_t HostFile::emptyIfRegular() {
  if (identity_.kind != FileKind::regular) return 0;
  while (ftruncate(descriptor_, 0) != 0) {
    if (errno != EINTR) return codeFromErrno(errno, FileOperation::create);
  }
  return 0;
}

// The identity outlives close(), so both files must be open for the comparison to mean anything.
bool HostFile::holdsSameDataAs(const HostFile& other) const {
  return isOpen() && other.isOpen() && sameData(identity_, other.identity_);
}

bool HostFile::isStandardOutput() const {
  struct stat info {};
  if (!isOpen() || fstat(STDOUT_FILENO, &info) != 0) return false;
  // For a block device the identity holds the device's own number, so it is compared with st_rdev;
  // the general test below would compare it with a file system number.
  if (identity_.kind == FileKind::blockDevice) return S_ISBLK(info.st_mode) && info.st_rdev == identity_.device;
  return info.st_dev == identity_.device && info.st_ino == identity_.inode;
}

// Makes one successful read at most, so fewer bytes than the capacity may come back without this
// being the end. Only a count of 0 with code 0 and no interruption is the end, provided the
// capacity is not 0.
ReadResult HostFile::read(void* into, std::size_t capacity) {
  if (!isOpen()) return {0, code::invalidHandle, false};
  for (;;) {
    const ssize_t got = ::read(descriptor_, into, capacity);
    if (got >= 0) return {static_cast<std::size_t>(got), 0, false};
    if (errno != EINTR) return {0, codeFromErrno(errno, FileOperation::read), false};
    if (breakRequested()) return {0, 0, true};
  }
}

// The count is right on every way out: if 60 of 100 bytes are out when the break key is seen, the
// result is 60, code 0, interrupted.
WriteResult HostFile::write(const void* bytes, std::size_t count) {
  if (!isOpen()) return {0, code::invalidHandle, false};
  auto* next = static_cast<const char*>(bytes);
  std::size_t written = 0;
  while (written < count) {
    const ssize_t put = ::write(descriptor_, next + written, count - written);
    if (put < 0) {
      const int error = errno;
      if (error == EINTR) {
        if (breakRequested()) return {written, 0, true};
        continue;
      }
      // If this returns, the failure is reported like any other; EPIPE has no case of its own in
      // codeFromErrno() and becomes 31.
      if (error == EPIPE) endRunOnBrokenPipe();
      return {written, codeFromErrno(error, FileOperation::write), false};
    }
    if (put == 0) return {written, code::diskFull, false};
    written += static_cast<std::size_t>(put);
    // A signal cuts a write to a full pipe short rather than failing it.
    if (written < count && breakRequested()) return {written, 0, true};
  }
  return {written, 0, false};
}

// Waiting for the reader means blocking writes through writeWhole(). Otherwise each piece is
// written only after poll() has shown room, and the first sign of none drops the rest.
void HostFile::writeLast(const void* bytes, std::size_t count, bool waitForReader) {
  if (!isOpen()) return;
  if (waitForReader) {
    writeWhole(descriptor_, bytes, count);
    return;
  }
  auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    struct pollfd writable {descriptor_, POLLOUT, 0};
    // The timeout of 0 makes this a question, not a wait.
    if (poll(&writable, 1, 0) != 1 || (writable.revents & POLLOUT) == 0) return;
    // A pipe takes up to PIPE_BUF bytes whole once it shows room.
    const std::size_t piece = count < PIPE_BUF ? count : PIPE_BUF;
    // With a PIPE_BUF of 4096, 10000 bytes go out as 4096, 4096 and 1808, with a poll before each.
    const ssize_t put = ::write(descriptor_, next, piece);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    next += put;
    count -= static_cast<std::size_t>(put);
  }
}

// The member is cleared before the system call, so neither a second close() nor the destructor can
// close a number that may by then belong to another file. Closing a closed file succeeds.
std::uint16_t HostFile::close() {
  if (!isOpen()) return 0;
  const int descriptor = descriptor_;
  const bool owned = owned_;
  descriptor_ = -1;
  if (!owned) return 0;
  // A close interrupted by a signal has released the descriptor all the
  // same on Linux; it is not tried again.
  if (::close(descriptor) != 0 && errno != EINTR) return codeFromErrno(errno, FileOperation::close);
  return 0;
}

bool sameExistingFile(const char* first, const char* second) {
  DataIdentity a, b;
  return identityOfName(first, a) && identityOfName(second, b) && sameData(a, b);
}

// Compares the nodes themselves, so unlike in sameExistingFile() two nodes for one device count as
// different. Symbolic links are followed.
bool namesStandardInput(const char* name) {
  struct stat named {}, input {};
  return stat(name, &named) == 0 && fstat(STDIN_FILENO, &input) == 0 && named.st_dev == input.st_dev &&
         named.st_ino == input.st_ino;
}

// Has to run before the run opens any file, since a file opened earlier could already have taken a
// free number from 0 to 2.
void openClosedStandardDescriptors() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    closedAtStart[descriptor] = true;
    // The lowest free number is taken, and the ones below are open by now.
    const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

void writeStandardOutput(const void* bytes, std::size_t count) { writeWhole(STDOUT_FILENO, bytes, count); }
void writeStandardError(const void* bytes, std::size_t count) { writeWhole(STDERR_FILENO, bytes, count); }

}  // namespace platform
