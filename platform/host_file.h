// A file of the host, reached through one POSIX descriptor. Failures come
// back as codes (0 for success); nothing here throws or keeps a status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error_codes.h"

namespace platform {

class HostFile {
 public:
  HostFile() = default;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  // Opens an existing file for reading only. A folder is refused (5).
  std::uint16_t openForReading(const std::string& name);
  // Creates a file, or empties an existing one, for writing (mode 0666
  // less the umask). A folder is refused (5).
  std::uint16_t createForWriting(const std::string& name);

  bool isOpen() const { return descriptor_ >= 0; }
  // True for anything but a regular file: a terminal, a pipe, /dev/null...
  bool isCharacterDevice() const { return characterDevice_; }
  int descriptor() const { return descriptor_; }
  // The size of a regular file now; 0 for anything else.
  std::uint64_t size() const;
  // Moves the file position of a regular file.
  void seek(std::uint64_t offset);

  struct ReadResult {
    std::size_t count;   // 0 at the end of the data
    std::uint16_t code;  // 0 unless the read failed
  };
  ReadResult read(void* into, std::size_t capacity);
  // Writes all bytes; a write that can take no more gives 101.
  std::uint16_t write(const void* bytes, std::size_t count);
  std::uint16_t close();

 private:
  std::uint16_t adopt(int descriptor, FileOperation operation);

  int descriptor_ = -1;
  bool characterDevice_ = false;
};

// True when both names exist and are one and the same regular file
// (hard links, symbolic links and other spellings of one path).
bool sameExistingFile(const std::string& first, const std::string& second);

// Writes bytes to the process's standard output stream, whole.
void writeStandardOutput(const void* bytes, std::size_t count);

}  // namespace platform
