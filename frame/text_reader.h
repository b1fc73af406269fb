// An input text file read line by line. A line ends at CR, and an LF right
// after the CR belongs to the line end; an LF alone is data. A Ctrl-Z ends
// the readable data wherever it stands. A disk file is scanned in large
// windows mapped into memory, anything else read ahead in large chunks, so
// a line costs no system call.
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

#include "frame/buffer_sizes.h"
#include "frame/byte_scan.h"
#include "frame/io_status.h"
#include "frame/text_line.h"
#include "platform/host_file.h"
#include "platform/mapped_window.h"

namespace frame {

class TextReader {
 public:
  static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

  TextReader() = default;
  explicit TextReader(BufferSizes sizes) : sizes_(sizes) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader() { releaseLoan(); }

  // Opens an existing file for reading; a failure stores its code.
  void open(ByteView name);
  bool isOpen() const { return file_.isOpen(); }
  // True when the next byte is Ctrl-Z or there is no more data.
  bool atEnd() {
    if (position_ < end_ && !statusPending()) [[likely]]
      return false;
    return atEndOfData();
  }
  // The rest of the current line, then its line end is skipped.
  void readLine(TextLine& line) {
    if (!statusPending() && readWithinChunk(line)) [[likely]]
      return;
    if (!statusPending() && mapped_ && readAcrossWindows(line)) return;
    readText(line, unlimited);
    skipLine();
  }
  // The bytes of the current line up to its end or the capacity.
  void readText(TextLine& line, std::size_t capacity);
  // Discards the rest of the current line and its line end.
  void skipLine();
  void close();

 private:
  bool atEndOfData();
  // Reads a line whose end (with the byte after its CR) lies in the chunk at
  // hand: the common case, done with one scan.
  bool readWithinChunk(TextLine& line) {
    const Byte* from = data_ + position_;
    const Byte* const limit = data_ + end_;
    if (from >= limit) return false;
    const Byte* lineEnd = findByte(from, limit, 13);
    if (lineEnd == nullptr || lineEnd + 1 == limit) return false;
    line.refer(from, static_cast<std::size_t>(lineEnd - from), &borrower_);
    position_ = static_cast<std::size_t>(lineEnd - data_) + (lineEnd[1] == 10 ? 2 : 1);
    return true;
  }
  // Makes the next byte available; false when there is none.
  bool available() { return position_ < end_ || refill(); }
  bool refill();
  // The line that refers to the chunk at hand takes its own copy.
  void releaseLoan() {
    if (borrower_ != nullptr) borrower_->own();
  }
  bool mapNextWindow();
  // Makes the window at hand longer until it holds the whole of the line
  // that runs past its end, and lends the line from it.
  bool readAcrossWindows(TextLine& line);
  // Lends the line at hand when its end lies in the window: the bytes before
  // scanned have been searched already.
  bool lendLineFromWindow(TextLine& line, std::size_t scanned);
  // Ends the data at a Ctrl-Z among the bytes of the chunk from start on.
  void stopAtCtrlZ(std::size_t start);
  bool readNextChunk();
  // Stores 104 and gives false when the file is not open for reading.
  bool inputCheck();

  BufferSizes sizes_;
  platform::HostFile file_;
  platform::MappedWindow window_;
  std::unique_ptr<Byte[]> buffer_;  // for what is read rather than mapped
  const Byte* data_ = nullptr;      // the chunk at hand, mapped or read
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool dataEnded_ = false;  // end of file or Ctrl-Z: nothing more is read
  bool mapped_ = false;
  std::uint64_t windowStart_ = 0;  // the file offset of the window at hand
  std::uint64_t nextOffset_ = 0;   // where the next window starts
  std::uint64_t knownSize_ = 0;
  TextLine* borrower_ = nullptr;  // the line lent the bytes of this chunk
};

}  // namespace frame
