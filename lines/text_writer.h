// SPDX-License-Identifier: MIT
// An output text file, written line by line through its LineOutput (the
// one way to write it): the bytes of each line, then its line end (CR LF,
// or LF for Unix texts); nothing is translated and nothing is appended at
// the close.
//
// The output goes out in 128-byte blocks: a run that ends without closing
// the file leaves in it exactly the full blocks handed over, and the bytes
// of the last, partial block are lost. To save system calls the blocks are
// gathered in a buffer (a whole number of blocks) and written when it
// fills, at the close and at the end of a run. A full buffer of a regular
// file is written behind (platform::WriteBehind) while a second one fills;
// a failure of that write ends the run at the next write, with the place
// of the one that failed. Where none goes behind, a span longer than the
// buffer goes out in whole blocks from where it stands. A character
// device (a terminal, /dev/null) gets every operation's bytes at once.
#pragma once

#include <cstddef>

#include "lines/line_ends.h"
#include "lines/line_file_settings.h"
#include "lines/padded_buffer.h"
#include "lines/stop.h"
#include "platform/host_file.h"
#include "platform/write_behind.h"

namespace lines {

class TextWriter {
 public:
  static constexpr std::size_t blockSize = 128;

  explicit TextWriter(LineFileSettings settings = {}, const LineGrammar& grammar = dosLines);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // A writer still open here hands over its full blocks only.
  ~TextWriter() { abandon(); }

  // Opens the file for writing, creating it when it is missing; the bytes
  // of a file that exists stay until truncate, so that it can be compared
  // with the input first.
  Outcome<void> open(const char* name, CheckSite site = {});
  // Opens a new file that takes the place of the file name leads to when
  // the writer is closed (platform::HostFile::openReplacement); a run that
  // ends otherwise leaves the old file as it was.
  Outcome<void> openReplacement(const char* name, const char* folder, const platform::HostFile& original,
                                bool keepDate, CheckSite site = {});
  // Cuts a regular file to length 0.
  Outcome<void> truncate(CheckSite site = {});
  // Writes to the standard output stream (the name "-"), as it stands.
  Outcome<void> useStandardOutput(CheckSite site = {});
  bool isOpen() const { return file_.isOpen(); }
  const platform::HostFile& file() const { return file_; }
  const LineGrammar& grammar() const { return grammar_; }
  // The writes gather in the buffer: an open file that is not written at
  // every operation.
  bool buffered() const { return quickRoom_ > 0; }
  // Writes out what waits and releases the file.
  Outcome<void> close(CheckSite site = {});
  // The end of a run without a close: the full blocks are written out, the
  // partial one is dropped, and the file is released. After the break key
  // a pipe gets only what it takes without waiting for its reader.
  void abandon(bool withoutWaiting = false);

 private:
  friend class LineOutput;

  // The bytes of the buffer that a LineOutput fills through a cursor of its
  // own: from the bytes that wait to the end of the room, none on a file
  // written at every operation.
  Byte* roomStart() { return buffer_.data() + count_; }
  Byte* roomEnd() { return buffer_.data() + quickRoom_; }
  void filledTo(const Byte* end) { count_ = static_cast<std::size_t>(end - buffer_.data()); }
  // A write that the room does not take.
  Outcome<void> writeSlowly(ByteView text, bool lineEnd, CheckSite site);
  Outcome<void> writeRepeatedSlowly(Byte byte, std::size_t count, CheckSite site);

  Outcome<void> outputCheck(CheckSite site) const;
  void adopt();
  // The buffer's capacity for an open file written in blocks, else 0.
  void setQuickRoom() { quickRoom_ = file_.isOpen() && !perOperation_ ? capacity_ : 0; }
  Outcome<void> put(const Byte* bytes, std::size_t count, CheckSite site);
  // Gives one of the buffers the capacity (PaddedBuffer::allocate), once
  // the write behind no longer names its bytes.
  bool allocate(PaddedBuffer& buffer, std::size_t capacity);
  // Grows the buffer, or writes it out when it has its full size.
  Outcome<void> makeRoom(CheckSite site);
  // Writes a full buffer behind, or here when the file does not suit.
  Outcome<void> handOver(CheckSite site);
  // Waits for the write behind, if one is at hand; its failure is the
  // run's.
  Outcome<void> waitBehind();
  // A write the file refused ends the run: the file keeps its whole
  // blocks, and the bytes that wait are dropped.
  Stop refused(platform::Code code, CheckSite site);
  // Writes out the first count bytes of the buffer and keeps the rest.
  Outcome<void> flush(std::size_t count, CheckSite site);
  // Writes bytes that stand outside the buffer.
  Outcome<void> writeOut(const Byte* bytes, std::size_t count, CheckSite site);

  const LineGrammar& grammar_;
  platform::HostFile file_;
  PaddedBuffer buffer_;
  PaddedBuffer behindBuffer_;  // what the write behind writes
  // After the buffers: its end ends the thread before they are freed.
  platform::WriteBehind behind_;
  std::size_t behindCount_ = 0;
  CheckSite behindSite_;
  std::size_t capacity_ = 0;  // grows up to fullCapacity_
  std::size_t count_ = 0;     // the bytes that wait
  std::size_t quickRoom_ = 0;  // see setQuickRoom
  std::size_t fullCapacity_;
  bool perOperation_ = false;
  bool lent_ = false;  // a LineOutput writes it
};

}  // namespace lines
