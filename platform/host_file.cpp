#include "platform/host_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

HostFile::~HostFile() {
  if (isOpen()) ::close(descriptor_);
}

std::uint16_t HostFile::adopt(int descriptor, FileOperation operation) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) {
    const int error = errno;
    ::close(descriptor);
    return codeFromErrno(error, operation);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return code::accessDenied;
  }
  descriptor_ = descriptor;
  characterDevice_ = !S_ISREG(info.st_mode);
  return 0;
}

std::uint16_t HostFile::openForReading(const std::string& name) {
  close();
  int descriptor;
  do descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return codeFromErrno(errno, FileOperation::open, name.c_str());
  return adopt(descriptor, FileOperation::open);
}

std::uint16_t HostFile::createForWriting(const std::string& name) {
  close();
  int descriptor;
  do descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return codeFromErrno(errno, FileOperation::create, name.c_str());
  return adopt(descriptor, FileOperation::create);
}

HostFile::ReadResult HostFile::read(void* into, std::size_t capacity) {
  if (!isOpen()) return {0, code::invalidHandle};
  for (;;) {
    const ssize_t got = ::read(descriptor_, into, capacity);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, codeFromErrno(errno, FileOperation::read)};
  }
}

std::uint16_t HostFile::write(const void* bytes, std::size_t count) {
  if (!isOpen()) return code::invalidHandle;
  auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t put = ::write(descriptor_, next, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      return codeFromErrno(errno, FileOperation::write);
    }
    if (put == 0) return code::diskFull;
    next += put;
    count -= static_cast<std::size_t>(put);
  }
  return 0;
}

std::uint64_t HostFile::size() const {
  struct stat info {};
  if (characterDevice_ || fstat(descriptor_, &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void HostFile::seek(std::uint64_t offset) { lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET); }

std::uint16_t HostFile::close() {
  if (!isOpen()) return 0;
  const int descriptor = descriptor_;
  descriptor_ = -1;
  // A close interrupted by a signal has released the descriptor all the
  // same on Linux; it is not tried again.
  if (::close(descriptor) != 0 && errno != EINTR) return codeFromErrno(errno, FileOperation::close);
  return 0;
}

bool sameExistingFile(const std::string& first, const std::string& second) {
  struct stat a {}, b {};
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void writeStandardOutput(const void* bytes, std::size_t count) {
  auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t put = ::write(STDOUT_FILENO, next, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    next += put;
    count -= static_cast<std::size_t>(put);
  }
}

}  // namespace platform
