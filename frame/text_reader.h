// SPDX-License-Identifier: MIT
// An input text file read line by line. The file is read in large chunks
// into one buffer, and lines are found by masks of their line-end bytes,
// 64 bytes at a time; a line is lent from the buffer, not copied. A line
// longer than the buffer makes it grow until the line fits, so a line of
// any length is held once.
//
// The break key is acted on whenever a line or a run of lines is read, and
// when a read waits for a pipe or FIFO.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "frame/byte_scan.h"
#include "frame/io_status.h"
#include "frame/line_file_settings.h"
#include "frame/run_scan.h"
#include "frame/text_line.h"
#include "platform/host_file.h"
#include "platform/signals.h"

namespace frame {

class Console;
class TextWriter;

class TextReader {
 public:
  static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

  TextReader() = default;
  explicit TextReader(LineFileSettings settings, LineEnds ends = LineEnds::dos) : settings_(settings), ends_(ends) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();

  // Opens an existing file for reading; a failure stores its code.
  void open(const char* name);
  // Reads the standard input stream (the name "-").
  void openStandardInput();
  bool isOpen() const { return file_.isOpen(); }
  const platform::HostFile& file() const { return file_; }
  // The break key is acted on through this console.
  void actOnBreakThrough(Console& console) { console_ = &console; }

  // True when there is no more data (or the next byte is Ctrl-Z).
  bool atEnd() {
    if (position_ < end_ && !statusPending()) [[likely]]
      return false;
    return atEndOfData();
  }
  // The rest of the current line; then its line end is skipped. At the end
  // of the data the line is empty and no code is stored.
  void readLine(TextLine& line);
  // The bytes of the current line up to its end or the capacity.
  void readText(TextLine& line, std::size_t capacity);
  // Discards the rest of the current line and its line end.
  void skipLine();
  void close();
  // Whether the bytes the buffer holds have an LF and no CR; asked after
  // the first read, it tells a text whose lines end with LF alone.
  bool readBytesHaveLfWithoutCr() const;

  // The fast path of the tools (see run_scan.h): copies to the output the
  // lines from the current position on that need no look of the tool's, or
  // that keep accepts, for as long as their line ends are those the writer
  // writes; reads on as needed. The line it stops at takes the line step.
  void copyRun(TextWriter& output, LineStarts look, KeepLine keep = nullptr);

  // The fast path of a tool whose look is at every line, none of whose
  // lines longer than maxLength bytes it keeps. A run is the longest series of whole lines
  // from the current position on, within the buffer, that keep(line)
  // accepts and whose line ends are exactly those the writer writes (CR LF,
  // or LF without a CR). The run is consumed; its bytes, line ends
  // included, stay valid until the next read. An empty run means the next
  // line must take the line step.
  struct Run {
    ByteView bytes;
    std::uint64_t lines = 0;
  };
  template <class Keep>
  Run takeRun(std::size_t maxLength, Keep keep);

 private:
  static constexpr Byte carriageReturn = 13;
  static constexpr Byte lineFeed = 10;

  Byte lineEndByte() const { return ends_ == LineEnds::dos ? carriageReturn : lineFeed; }
  // The offset of the first line-end byte at or after from; end_ if none.
  std::size_t nextLineEnd(std::size_t from) const {
    return static_cast<std::size_t>(findByte(buffer_ + from, buffer_ + end_, lineEndByte()) - buffer_);
  }
  void lend(TextLine& line, std::size_t from, std::size_t to) {
    line.refer(buffer_ + from, to - from, &borrower_);
  }
  // Acts on a pending break: the run ends there.
  void actOnBreak() {
    if (platform::breakRequested()) [[unlikely]]
      breakTest();
  }
  void breakTest();
  bool atEndOfData();
  // Makes the next byte available; false when there is none.
  bool available();
  // Keeps the bytes from the position on at the buffer's front and reads
  // more behind them; false at the end of the data or on a failure.
  bool refill();
  void growBuffer(std::size_t capacity);
  // The line that refers to the buffer takes its own copy.
  void releaseLoan() {
    if (borrower_ != nullptr) borrower_->own();
  }
  // Stores 104 and gives false when the file is not open for reading.
  bool inputCheck();

  LineFileSettings settings_;
  LineEnds ends_ = LineEnds::dos;
  platform::HostFile file_;
  Console* console_ = nullptr;
  Byte* buffer_ = nullptr;
  std::size_t capacity_ = 0;  // with scanSpareBefore bytes before and scanSpare behind
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool dataEnded_ = false;  // end of file or Ctrl-Z: nothing more is read
  TextLine* borrower_ = nullptr;  // the line lent bytes of the buffer
};

template <class Keep>
TextReader::Run TextReader::takeRun(std::size_t maxLength, Keep keep) {
  if (statusPending() || !file_.isOpen()) return {};
  actOnBreak();
  for (;;) {
    const std::size_t start = position_;
    std::size_t at = start;
    std::uint64_t lines = 0;
    bool wholeLinesUsedUp = false;  // the line at hand does not end within the buffer
    for (;;) {
      // A line end is looked for no further than a kept line could reach.
      const std::size_t lookedAt = end_ - at > maxLength + 2 ? at + maxLength + 2 : end_;
      const std::size_t lineEnd =
          static_cast<std::size_t>(findByte(buffer_ + at, buffer_ + lookedAt, lineEndByte()) - buffer_);
      if (lineEnd == lookedAt && lookedAt < end_) break;  // longer than any line kept
      if (lineEnd == end_ || (ends_ == LineEnds::dos && lineEnd + 1 == end_)) {
        wholeLinesUsedUp = true;  // a CR's LF may come with the next read
        break;
      }
      std::size_t next;
      if (ends_ == LineEnds::dos) {
        if (buffer_[lineEnd + 1] != lineFeed) break;  // a lone CR
        next = lineEnd + 2;
      } else {
        if (lineEnd > at && buffer_[lineEnd - 1] == carriageReturn) break;  // CR LF
        next = lineEnd + 1;
      }
      if (!keep(ByteView(buffer_ + at, lineEnd - at))) break;
      at = next;
      ++lines;
    }
    position_ = at;
    // Nothing whole at hand: read on, and look again.
    if (at == start && wholeLinesUsedUp && !dataEnded_ && refill()) continue;
    return {ByteView(buffer_ + start, at - start), lines};
  }
}

}  // namespace frame
