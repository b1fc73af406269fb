// SPDX-License-Identifier: MIT
// A file of the host, reached through one POSIX descriptor (on Windows, one
// handle, kept as its 32-bit value as Windows allows). Failures come
// back as codes (0 for success); nothing here throws or keeps a status.
// An operation that waits (the open of a FIFO without a writer, the read
// of an empty pipe, the write to a full one) is left when the break key is
// pressed, and says so; every other signal resumes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error_codes.h"
#include "platform/loop_device.h"

namespace platform {

// What a file is, as far as the line files care: a regular file and a
// block device hold data that a run could overwrite; a character device (a
// terminal, /dev/null) is written at every operation; a stream (a pipe, a
// FIFO, a socket) is written in blocks like a regular file.
enum class FileKind { regular, blockDevice, characterDevice, stream };

// What a file's data is known by: a regular file by its file system and
// inode, a block device by its device number, whatever node names it; a
// loop device also by the regular file behind it.
struct DataIdentity {
  FileKind kind = FileKind::regular;
  std::uint64_t device = 0;  // the file system's, or a block device's own number (Windows: the volume's)
  std::uint64_t inode = 0;   // Windows: the file index
  BackingFile backing;
};

struct OpenResult {
  std::uint16_t code;  // 0 unless the open failed
  bool interrupted;    // the break key left a waiting open
};

struct ReadResult {
  std::size_t count;   // 0 at the end of the data
  std::uint16_t code;  // 0 unless the read failed
  bool interrupted;    // the break key left a waiting read; nothing was read
};

struct WriteResult {
  std::size_t written;  // how many bytes went out
  std::uint16_t code;   // 0 unless the write failed
  bool interrupted;     // the break key left a waiting write
};

class HostFile {
 public:
  HostFile() = default;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  // Opens an existing file for reading only. A folder is refused (5).
  OpenResult openForReading(const char* name);
  // Opens a file for writing, creating it (mode 0666 less the umask) when
  // it does not exist. An existing file keeps its bytes until emptied, so
  // that it can be compared with the input first. A folder is refused (5).
  OpenResult openForWriting(const char* name);
  // Takes over the standard input or output stream (the name "-"); a
  // stream that was closed when the run started is an invalid handle (6).
  std::uint16_t useStandardInput();
  std::uint16_t useStandardOutput();
  // Cuts a regular file to length 0; anything else is left as it is.
  std::uint16_t emptyIfRegular();

  bool isOpen() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  FileKind kind() const { return identity_.kind; }
  // The size of a regular file when it was opened; 0 for anything else.
  std::uint64_t sizeWhenOpened() const { return sizeWhenOpened_; }
  // True when both hold one and the same data: the same regular file or
  // block device, or a loop device and its file, whatever the names or
  // descriptors that lead to them.
  bool holdsSameDataAs(const HostFile& other) const;
  // True when the standard output stream leads to this very file.
  bool isStandardOutput() const;

  ReadResult read(void* into, std::size_t capacity);
  // Writes all bytes; a write that can take no more gives 101. A pipe whose
  // reader has gone ends the run by SIGPIPE, unless the parent ignored it.
  WriteResult write(const void* bytes, std::size_t count);
  // The last write of a run that ends without a close: what can be
  // written is, and a failure is not reported. Unless waitForReader, a
  // stream gets only what it takes at once (after the break key, whose run
  // must end even when the reader of its pipe has stalled).
  void writeLast(const void* bytes, std::size_t count, bool waitForReader);
  std::uint16_t close();

 private:
  std::uint16_t adopt(int descriptor, FileOperation operation, bool owned);

  int descriptor_ = -1;
  bool owned_ = false;  // a descriptor this file opened itself
  DataIdentity identity_;
  std::uint64_t sizeWhenOpened_ = 0;
};

// True when both names exist and hold the same data (a regular file or a
// block device reached by hard links, symbolic links, device nodes or other
// spellings, or a loop device and its file).
bool sameExistingFile(const char* first, const char* second);

// True when the name leads to the file that standard input reads.
bool namesStandardInput(const char* name);

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is
// closed, so that no file of the run takes one of their numbers, and notes
// which they were.
void openClosedStandardDescriptors();

// Writes bytes to standard output or standard error, whole; what the
// stream cannot take is dropped.
void writeStandardOutput(const void* bytes, std::size_t count);
void writeStandardError(const void* bytes, std::size_t count);

}  // namespace platform
