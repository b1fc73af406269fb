// SPDX-License-Identifier: MIT
// An input text file read line by line. The file is read in large chunks
// into one buffer of a fixed size. The line pass looks at the buffer's
// bytes where they stand (window); a line longer than the buffer goes
// through in pieces (piece), so that no line is ever held whole.
//
// The break key is acted on whenever a line or a window is taken, and when
// a read waits for a pipe or FIFO.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/io_status.h"
#include "frame/lines/break_check.h"
#include "frame/lines/byte_scan.h"
#include "frame/lines/line_file_settings.h"
#include "frame/lines/text_line.h"
#include "platform/host_file.h"
#include "platform/signals.h"

namespace frame {

class TextReader {
 public:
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
  LineEnds lineEnds() const { return ends_; }
  // The break key is acted on through this check.
  void actOnBreakThrough(BreakCheck& check) { breakCheck_ = &check; }
  // Acts on a pending break: the run ends there.
  void actOnBreak() {
    if (platform::breakRequested()) [[unlikely]]
      breakTest();
  }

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

  // The bytes at hand from the current position on, which is a line's
  // start: scanSpare readable bytes stand behind end, the first three of
  // them zero, and the byte before from is no CR. Nothing is read.
  struct Window {
    const Byte* from;
    const Byte* end;
    bool dataEnded;  // nothing comes after end
  };
  Window window() const { return {buffer_ + position_, buffer_ + end_, dataEnded_}; }
  // The bytes before at are taken.
  void moveTo(const Byte* at) { position_ = static_cast<std::size_t>(at - buffer_); }
  // More data behind the line at the position, while it takes at most half
  // of the buffer; false when none came (the end, a failure, or a long line).
  bool readMoreOfLine();

  // The current line's bytes at hand: up to its line end (last is then
  // true), or, for a line longer than the buffer holds, as many as it
  // holds. Without a status pending, only the last piece of a line that is
  // not empty may be empty.
  ByteView piece(bool& last);
  // The first count bytes of a piece that is not the last are taken.
  void consume(std::size_t count) { position_ += count; }
  // After the last piece: its bytes and the line end are taken.
  void endLine();

 private:
  static constexpr Byte carriageReturn = 13;
  static constexpr Byte lineFeed = 10;

  Byte lineEndByte() const { return ends_ == LineEnds::dos ? carriageReturn : lineFeed; }
  // The offset of the first line-end byte at or after from; end_ if none.
  std::size_t nextLineEnd(std::size_t from) const {
    return static_cast<std::size_t>(findByte(buffer_ + from, buffer_ + end_, lineEndByte()) - buffer_);
  }
  void breakTest();
  bool atEndOfData();
  // Makes the next byte available; false when there is none.
  bool available();
  // Keeps the bytes from the position on at the buffer's front and reads
  // more behind them; false at the end of the data or on a failure.
  bool refill();
  void allocateBuffer();
  // Stores 104 and gives false when the file is not open for reading.
  bool inputCheck();

  LineFileSettings settings_;
  LineEnds ends_ = LineEnds::dos;
  platform::HostFile file_;
  BreakCheck* breakCheck_ = nullptr;
  Byte* storage_ = nullptr;   // the allocation, which buffer_ stands in
  Byte* buffer_ = nullptr;    // the front of the data, which moves at a refill
  std::size_t capacity_ = 0;  // with scanSpareBefore bytes before and scanSpare behind
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::size_t pieceEnd_ = 0;  // where the last piece's line end stands
  bool dataEnded_ = false;    // end of file or Ctrl-Z: nothing more is read
};

}  // namespace frame
