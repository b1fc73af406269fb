// SPDX-License-Identifier: MIT
// A file of the host, reached through one POSIX descriptor (on Windows, one
// handle, kept as its 32-bit value as Windows allows). An operation that
// waits (the open of a FIFO without a writer, the read of an empty pipe,
// the write to a full one) is left when the break key is pressed, and ends
// with Code::breakKey; every other signal resumes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error_codes.h"
#include "platform/expected.h"

namespace platform {

// What a file is, as far as the line files care: a regular file and a
// block device hold data that a run could overwrite; a character device (a
// terminal, /dev/null) is written at every operation; a stream (a pipe, a
// FIFO, a socket) is written in blocks like a regular file.
enum class FileKind { regular, blockDevice, characterDevice, stream };

class HostFile {
 public:
  HostFile() = default;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  // Opens an existing file for reading only. A folder is refused (5).
  Result<void> openForReading(const char* name);
  // Opens a file for writing, creating it (mode 0666 less the umask) when
  // it does not exist. An existing file keeps its bytes until truncated,
  // so that it can be compared with the input first. A folder is refused.
  Result<void> openForWriting(const char* name);
  // Takes over the standard input or output stream (the name "-"); a
  // stream that was closed when the run started is an invalid handle (6).
  Result<void> useStandardInput();
  Result<void> useStandardOutput();
  // Cuts a regular file to length 0; anything else is left as it is.
  Result<void> truncate();
  // After a write that failed part way (a file-size limit, a disk that
  // filled): a regular file keeps of what the run wrote to it only the
  // whole blocks of the size, as if the disk had refused the last one;
  // anything else keeps what it got.
  void cutToWholeBlocks(std::size_t blockSize);
  // Opens a new file that takes the place of the file name leads to once
  // it is complete, so that the file is never lost: made in folder under
  // the last component of name, or, without a folder, beside the file that
  // name leads to through its symbolic links (the links stay links). It
  // is made exclusively and never through a link, with the mode of
  // original (an open regular file) and its owner and group where the user
  // may give them. close then flushes it to the disk (with original's
  // modification time if keepDate), renames it over the name, and flushes
  // the folder; drop, the destructor, or a signal that ends the run remove
  // it, and the old file stays as it was.
  Result<void> openReplacement(const char* name, const char* folder, const HostFile& original, bool keepDate);
  // Whether the file that openReplacement of name in folder (not null)
  // would take the place of is this one, under any name.
  bool wouldBeReplacedBy(const char* name, const char* folder) const;
  // Releases the file without a close: a replacement's new file is removed.
  void drop();
  bool replacing() const { return replacement_ != nullptr; }
  // The number of names (hard links) of an open regular file.
  std::uint64_t linkCount() const { return linkCount_; }

  bool isOpen() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  FileKind kind() const { return kind_; }
  // The size of a regular file when it was opened; 0 for anything else.
  std::uint64_t sizeWhenOpened() const { return sizeWhenOpened_; }
  // True when both hold one and the same data: the same regular file,
  // block device, pipe or FIFO, or a loop device and its file, whatever
  // the names or descriptors that lead to them.
  bool holdsSameDataAs(const HostFile& other) const;
  // True when the standard output stream leads to this very file.
  bool isStandardOutput() const;

  // Reads up to capacity bytes: how many came, 0 at the end of the data.
  Result<std::size_t> read(void* into, std::size_t capacity);
  // Writes the bytes: how many went out, all of them unless the break key
  // left a wait (a pipe that does not drain). A write that can take no
  // more fails with Code::diskFull. A pipe whose reader has gone ends the
  // run by SIGPIPE, unless the parent ignored it.
  Result<std::size_t> write(const void* bytes, std::size_t count);
  // The last write of a run that ends without a close: what can be
  // written is, and a failure is not reported. Unless waitForReader, a
  // stream gets only what it takes at once (after the break key, whose run
  // must end even when the reader of its pipe has stalled).
  void writeLast(const void* bytes, std::size_t count, bool waitForReader);
  Result<void> close();

 private:
  struct Replacement;

  Result<void> adopt(int descriptor, FileOperation operation, bool owned);
  // The last steps of a replacement: the new file goes in the old one's
  // place, or is removed.
  Result<void> completeReplacement();
  void dropReplacement();

  int descriptor_ = -1;
  bool owned_ = false;  // a descriptor this file opened itself
  FileKind kind_ = FileKind::regular;
  // What the data is known by: a regular file by its file system and inode
  // (Windows: volume and file index), a block device by its own number.
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::uint64_t sizeWhenOpened_ = 0;
  std::uint64_t linkCount_ = 0;
  std::uint64_t startOffset_ = 0;  // where the run's writes to a regular file begin
  bool pipe_ = false;              // a pipe or FIFO
  Replacement* replacement_ = nullptr;  // while a new file is to replace an old one
};

// True when both names exist and hold the same data (a regular file, a
// block device or a FIFO reached by hard links, symbolic links, device
// nodes or other spellings, or a loop device and its file).
bool sameExistingFile(const char* first, const char* second);

// True when the name leads (through its links) to a file that exists and
// is no regular file: a folder, a device, a FIFO. Asked without an open,
// which would wait for a FIFO's writer.
bool namesSpecialFile(const char* name);

// True when the name leads to the file that standard input reads.
bool namesStandardInput(const char* name);

// True when the name exists and holds the same data as standard input or
// output (as sameExistingFile compares two names): /dev/stdin against the
// pipe that "-" reads, say.
enum class StandardStream { input, output };
bool sameDataAsStandardStream(const char* name, StandardStream stream);

// True when the name reaches a file only through a standard descriptor
// that was closed at the start (/dev/stdin, /dev/fd/1, /proc/self/fd/2 or
// a link to one): it names no stream, as "-" names none there, and an
// open of it is an invalid handle. Windows has no such names.
bool leadsToStreamClosedAtStart(const char* name);

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is
// closed, so that no file of the run takes one of their numbers, and notes
// which they were.
void openClosedStandardDescriptors();

// Writes bytes to standard output or standard error, whole; what the
// stream cannot take is dropped.
void writeStandardOutput(const void* bytes, std::size_t count);
void writeStandardError(const void* bytes, std::size_t count);

}  // namespace platform
