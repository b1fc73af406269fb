// SPDX-License-Identifier: MIT
// An output text file written line by line: the bytes of each line, then
// its line end (CR LF, or LF for Unix texts); nothing is translated and
// nothing is appended at the close.
//
// The output goes out in 128-byte blocks: a run that ends without closing
// the file leaves in it exactly the full blocks handed over, and the bytes
// of the last, partial block are lost. To save system calls the blocks are
// gathered in a buffer (a whole number of blocks) and written when it
// fills, at the close and at the end of a run; a span longer than the
// buffer goes out in whole blocks from where it stands. A character device
// (a terminal, /dev/null) gets every operation's bytes at once.
#pragma once

#include <cstddef>
#include <cstring>

#include "frame/io_status.h"
#include "frame/lines/break_check.h"
#include "frame/lines/line_file_settings.h"
#include "frame/lines/text_line.h"
#include "platform/host_file.h"

namespace frame {



class TextWriter {
 public:
  static constexpr std::size_t blockSize = 128;
  // The bytes behind the buffer that a short copy may spoil.
  static constexpr std::size_t copySpare = 64;

  TextWriter() = default;
  explicit TextWriter(LineFileSettings settings, LineEnds ends = LineEnds::dos);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // A writer still open here hands over its full blocks only.
  ~TextWriter();

  // Creates the file, or empties an existing one; a failure stores its code.
  void create(const char* name);
  // The two halves of create: open (creating the file if it is missing,
  // keeping the bytes of one that exists), then empty a regular file.
  void open(const char* name);
  void empty();
  // Writes to the standard output stream (the name "-"), as it stands.
  void openStandardOutput();
  bool isOpen() const { return file_.isOpen(); }
  const platform::HostFile& file() const { return file_; }
  // The break key is acted on through this check when a write waits.
  void actOnBreakThrough(BreakCheck& check) { breakCheck_ = &check; }

  // Bytes that fit go straight into the buffer; the rest take writeSlowly.
  void write(ByteView text) {
    if (fits(text.size())) [[likely]] {
      count_ = static_cast<std::size_t>(copyBytes(buffer_ + count_, text) - buffer_);
      return;
    }
    writeSlowly(text, false);
  }
  void writeChar(Byte byte) { write(ByteView(&byte, 1)); }
  void writeLine(ByteView text) {
    if (fits(text.size() + 2)) [[likely]] {
      count_ = static_cast<std::size_t>(putLineEnd(copyBytes(buffer_ + count_, text)) - buffer_);
      return;
    }
    writeSlowly(text, true);
  }
  // The writer's line end alone: the end of a line written in parts.
  void writeLineEnd() { writeLine({}); }
  // The byte count times (an indent of spaces, say).
  void writeRepeated(Byte byte, std::size_t count);
  // Writes out what waits and releases the file.
  void close();
  // The end of a run without a close: the full blocks are written out, the
  // partial one is dropped, and the file is released. After the break key
  // a pipe gets only what it takes without waiting for its reader.
  void abandon(bool withoutWaiting = false);

  // The copies behind the writes: into the buffer at to, giving the end.
  // copyShort takes at most longestShortCopy bytes of the reader's buffer,
  // behind which copySpare more may be read, and copies them in one or two
  // blocks of that size, past their end (most lines take one: no loop whose
  // turns vary); putLineEnd needs room for two bytes.
  static constexpr std::size_t longestShortCopy = 2 * copySpare;
  static Byte* copyBytes(Byte* to, ByteView text) {
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    return to + text.size();
  }
  static Byte* copyShort(Byte* to, ByteView text) {
    // An empty text may stand nowhere, and the cursor too (no room).
    if (text.empty()) return to;
    std::memcpy(to, text.data(), copySpare);
    if (text.size() > copySpare) std::memcpy(to + copySpare, text.data() + copySpare, copySpare);
    return to + text.size();
  }
  // The byte count times, in blocks of copySpare, past their end.
  static Byte* fillShort(Byte* to, Byte byte, std::size_t count) {
    for (std::size_t at = 0; at < count; at += copySpare) std::memset(to + at, byte, copySpare);
    return to + count;
  }
  Byte* putLineEnd(Byte* to) const {
    to[0] = lineEnd_[0];
    to[1] = lineEnd_[1];
    return to + lineEndLength_;
  }

  // The line pass fills the buffer's free bytes itself: room gives them
  // (none unless the file is written in blocks and no status is pending),
  // filledTo takes those up to an end it gives, before any other call.
  struct Room {
    Byte* at;
    Byte* end;
  };
  Room room() const { return fits(0) ? Room{buffer_ + count_, buffer_ + quickRoom_} : Room{nullptr, nullptr}; }
  void filledTo(const Byte* end) { count_ = static_cast<std::size_t>(end - buffer_); }

 private:
  bool outputCheck() {
    if (statusPending()) [[unlikely]]
      return false;
    if (!file_.isOpen()) [[unlikely]] {
      storeStatus(105);
      return false;
    }
    return true;
  }
  // Room in the buffer, on a file written in blocks, with no status pending.
  bool fits(std::size_t count) const { return count <= quickRoom_ - count_ && !statusPending(); }
  // The buffer's capacity for an open file written in blocks, else 0.
  void setQuickRoom() { quickRoom_ = file_.isOpen() && !perOperation_ ? capacity_ : 0; }
  void writeSlowly(ByteView text, bool lineEnd);
  void adopt();
  void put(const Byte* bytes, std::size_t count);
  // Grows the buffer, or writes it out when it has its full size.
  bool makeRoom();
  // Writes out the first count bytes of the buffer and keeps the rest.
  bool flush(std::size_t count);
  // Writes bytes that stand outside the buffer.
  bool writeOut(const Byte* bytes, std::size_t count);
  void breakTest();

  platform::HostFile file_;
  BreakCheck* breakCheck_ = nullptr;
  Byte* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  std::size_t quickRoom_ = 0;  // see setQuickRoom
  std::size_t fullCapacity_ = LineFileSettings{}.writeBuffer;
  bool perOperation_ = false;
  Byte lineEnd_[2] = {13, 10};
  std::size_t lineEndLength_ = 2;
};

}  // namespace frame
