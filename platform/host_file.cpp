// SPDX-License-Identifier: MIT
#include "platform/host_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/loop_device.h"
#include "platform/signals.h"

namespace platform {
namespace {

// A pipe of 64 KiB takes a 128 KiB read or write in two halves, each
// waiting for the other end; one of 256 KiB takes it whole, and the two
// programs work side by side. Only a pipe of the system's own size (16
// pages) is grown: one that its maker sized stays as it is, and so does
// one the system refuses to grow (the user's pipes at their limit).
void growPipe([[maybe_unused]] int descriptor) {
#if defined(F_SETPIPE_SZ)
  constexpr long wanted = 256 * 1024;
  const long size = fcntl(descriptor, F_GETPIPE_SZ);
  if (size == 16 * sysconf(_SC_PAGESIZE) && size < wanted)
    static_cast<void>(fcntl(descriptor, F_SETPIPE_SZ, static_cast<int>(wanted)));
#endif
}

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

// What a file's data is known by, and for a loop device the file behind it.
// A pipe or FIFO is known by its inode too: a run that held both its ends
// would wait for itself.
struct DataIdentity {
  FileKind kind = FileKind::regular;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  BackingFile backing;
  bool pipe = false;  // a pipe or FIFO (a stream; a socket is none)
};

DataIdentity identityOf(const struct stat& info) {
  DataIdentity identity{kindOf(info.st_mode), info.st_dev, info.st_ino, {}, S_ISFIFO(info.st_mode)};
  if (identity.kind == FileKind::blockDevice) identity.device = info.st_rdev;
  return identity;
}

// The identity with the file behind a loop device, asked of the descriptor
// open on it.
DataIdentity withBacking(DataIdentity identity, int descriptor) {
  if (identity.kind == FileKind::blockDevice && descriptor >= 0 && isLoopDevice(identity.device))
    identity.backing = loopBackingFile(descriptor);
  return identity;
}

// The known flag is tested before the numbers, so a loop device whose query failed is not matched
// by values that were never filled in.
bool isBackingFileOf(const DataIdentity& file, const DataIdentity& loop) {
  return file.kind == FileKind::regular && loop.kind == FileKind::blockDevice && loop.backing.known &&
         loop.backing.device == file.device && loop.backing.inode == file.inode;
}

bool sameData(const DataIdentity& a, const DataIdentity& b) {
  if (a.kind == FileKind::regular && b.kind == FileKind::regular) return a.device == b.device && a.inode == b.inode;
  if (a.kind == FileKind::blockDevice && b.kind == FileKind::blockDevice) return a.device == b.device;
  if (a.pipe && b.pipe) return a.device == b.device && a.inode == b.inode;
  return isBackingFileOf(a, b) || isBackingFileOf(b, a);
}

// The identity of a named file; false when it does not exist. A loop
// device is opened, for reading only, to learn its file.
bool identityOfName(const char* name, DataIdentity& identity) {
  struct stat info {};
  if (stat(name, &info) != 0) return false;
  identity = identityOf(info);
  if (S_ISBLK(info.st_mode) && isLoopDevice(info.st_rdev)) {
    const int descriptor = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    identity = withBacking(identity, descriptor);
    if (descriptor >= 0) ::close(descriptor);
  }
  return true;
}

// Opens a name, resuming after every signal but the break key; a name of a
// standard stream that was closed at the start is an invalid handle.
Result<int> openName(const char* name, int flags, FileOperation operation) {
  if (leadsToStreamClosedAtStart(name)) return Code::invalidHandle;
  for (;;) {
    const int descriptor = ::open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor >= 0) return descriptor;
    if (errno != EINTR) return codeFromErrno(errno, operation, name);
    if (breakRequested()) return Code::breakKey;  // a FIFO without its other end is left at once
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

// With the /dev/null put on each standard descriptor that was closed at
// the start lifted for a moment, such a name leads nowhere. The run has
// one thread: nothing opens meanwhile.
bool leadsToStreamClosedAtStart(const char* name) {
  int lifted[STDERR_FILENO + 1] = {-1, -1, -1};
  bool any = false;
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (!closedAtStart[descriptor]) continue;
    lifted[descriptor] = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (lifted[descriptor] < 0) continue;
    ::close(descriptor);
    any = true;
  }
  if (!any) return false;
  struct stat info {};
  const bool leadsNowhere = stat(name, &info) != 0;
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (lifted[descriptor] < 0) continue;
    dup2(lifted[descriptor], descriptor);
    ::close(lifted[descriptor]);
  }
  return leadsNowhere && stat(name, &info) == 0;
}

HostFile::~HostFile() { drop(); }

void HostFile::drop() {
  if (replacement_ != nullptr) return dropReplacement();
  if (isOpen() && owned_) ::close(descriptor_);
  descriptor_ = -1;
}

Result<void> HostFile::adopt(int descriptor, FileOperation operation, bool owned) {
  struct stat info {};
  const bool known = fstat(descriptor, &info) == 0;
  if (!known || S_ISDIR(info.st_mode)) {
    const Code refusal = known ? Code::accessDenied : codeFromErrno(errno, operation);  // a folder is refused
    if (owned) ::close(descriptor);
    return refusal;
  }
  const DataIdentity identity = identityOf(info);
  descriptor_ = descriptor;
  owned_ = owned;
  kind_ = identity.kind;
  pipe_ = identity.pipe;
  device_ = identity.device;
  inode_ = identity.inode;
  sizeWhenOpened_ = kind_ == FileKind::regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  linkCount_ = static_cast<std::uint64_t>(info.st_nlink);
  if (S_ISFIFO(info.st_mode)) growPipe(descriptor);
  // A file open for appending is written at its end, wherever its offset.
  const int flags = fcntl(descriptor, F_GETFL);
  const off_t offset = lseek(descriptor, 0, SEEK_CUR);
  startOffset_ = flags >= 0 && (flags & O_APPEND) != 0 ? sizeWhenOpened_
                 : offset > 0                           ? static_cast<std::uint64_t>(offset)
                                                        : 0;
  return {};
}

Result<void> HostFile::openForReading(const char* name) {
  drop();
  const int descriptor = TRY(openName(name, O_RDONLY, FileOperation::open));
  return adopt(descriptor, FileOperation::open, true);
}

Result<void> HostFile::openForWriting(const char* name) {
  drop();
  const int descriptor = TRY(openName(name, O_WRONLY | O_CREAT, FileOperation::create));
  return adopt(descriptor, FileOperation::create, true);
}

Result<void> HostFile::useStandardInput() {
  drop();
  if (closedAtStart[STDIN_FILENO]) return Code::invalidHandle;
  return adopt(STDIN_FILENO, FileOperation::open, true);
}

Result<void> HostFile::useStandardOutput() {
  drop();
  if (closedAtStart[STDOUT_FILENO]) return Code::invalidHandle;
  return adopt(STDOUT_FILENO, FileOperation::create, true);
}

Result<void> HostFile::truncate() {
  if (kind_ != FileKind::regular) return {};
  while (ftruncate(descriptor_, 0) != 0) {
    if (errno != EINTR) return codeFromErrno(errno, FileOperation::create);
  }
  return {};
}

bool HostFile::holdsSameDataAs(const HostFile& other) const {
  if (!isOpen() || !other.isOpen()) return false;
  return sameData(withBacking({kind_, device_, inode_, {}, pipe_}, descriptor_),
                  withBacking({other.kind_, other.device_, other.inode_, {}, other.pipe_}, other.descriptor_));
}

bool HostFile::isStandardOutput() const {
  struct stat info {};
  if (!isOpen() || fstat(STDOUT_FILENO, &info) != 0) return false;
  if (kind_ == FileKind::blockDevice) return S_ISBLK(info.st_mode) && info.st_rdev == device_;
  return info.st_dev == device_ && info.st_ino == inode_;
}

Result<std::size_t> HostFile::read(void* into, std::size_t capacity) {
  if (!isOpen()) return Code::invalidHandle;
  for (;;) {
    const ssize_t got = ::read(descriptor_, into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return codeFromErrno(errno, FileOperation::read);
    if (breakRequested()) return Code::breakKey;  // a pipe without data is left at once
  }
}

Result<std::size_t> HostFile::write(const void* bytes, std::size_t count) {
  if (!isOpen()) return Code::invalidHandle;
  auto* next = static_cast<const char*>(bytes);
  std::size_t written = 0;
  while (written < count) {
    const ssize_t put = ::write(descriptor_, next + written, count - written);
    if (put < 0) {
      const int error = errno;
      if (error == EINTR) {
        if (breakRequested()) return written;  // a pipe that does not drain is left at once
        continue;
      }
      if (error == EPIPE) endRunOnBrokenPipe();
      return codeFromErrno(error, FileOperation::write);
    }
    if (put == 0) return Code::diskFull;
    written += static_cast<std::size_t>(put);
    // A signal cuts a write to a full pipe short rather than failing it.
    if (written < count && breakRequested()) return written;
  }
  return written;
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

Result<void> HostFile::close() {
  if (replacement_ != nullptr) return completeReplacement();
  if (!isOpen()) return {};
  const int descriptor = descriptor_;
  const bool owned = owned_;
  descriptor_ = -1;
  if (!owned) return {};
  // A close interrupted by a signal has released the descriptor all the
  // same on Linux; it is not tried again.
  if (::close(descriptor) != 0 && errno != EINTR) return codeFromErrno(errno, FileOperation::close);
  return {};
}

bool sameExistingFile(const char* first, const char* second) {
  DataIdentity a, b;
  return identityOfName(first, a) && identityOfName(second, b) && sameData(a, b);
}

bool namesSpecialFile(const char* name) {
  struct stat info {};
  return stat(name, &info) == 0 && !S_ISREG(info.st_mode);
}

// Compares the nodes themselves, so unlike in sameExistingFile() two nodes for one device count as
// different. Symbolic links are followed.
bool namesStandardInput(const char* name) {
  struct stat named {}, input {};
  return stat(name, &named) == 0 && fstat(STDIN_FILENO, &input) == 0 && named.st_dev == input.st_dev &&
         named.st_ino == input.st_ino;
}

bool sameDataAsStandardStream(const char* name, StandardStream stream) {
  DataIdentity named;
  struct stat info {};
  const int descriptor = stream == StandardStream::input ? STDIN_FILENO : STDOUT_FILENO;
  if (!identityOfName(name, named) || fstat(descriptor, &info) != 0) return false;
  return sameData(named, withBacking(identityOf(info), descriptor));
}

void HostFile::cutToWholeBlocks(std::size_t blockSize) {
  if (!isOpen() || kind_ != FileKind::regular) return;
  const off_t end = lseek(descriptor_, 0, SEEK_CUR);
  if (end < 0 || static_cast<std::uint64_t>(end) < startOffset_) return;
  const std::uint64_t written = static_cast<std::uint64_t>(end) - startOffset_;
  const auto kept = static_cast<off_t>(startOffset_ + written - written % blockSize);
  if (kept == end) return;
  while (ftruncate(descriptor_, kept) != 0 && errno == EINTR) {
  }
  lseek(descriptor_, kept, SEEK_SET);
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
