// SPDX-License-Identifier: MIT
// What a tool states of its rule: an edit of one line, given what came
// before it. The line pass (line_pass.h) hands the edit the lines it looks
// at, whole, as the block scan finds them, and every line to its line step
// that a block cannot take (a line longer than the buffer comes in pieces);
// both apply the same edit. An edit is a class with:
//
//   LineLooks looks() const
//       the lines the edit must see; every other line it would copy
//       unchanged, and the scan copies it so.
//   Edited edit(const LinePiece& piece, LineOutput& output)
//       writes what the piece becomes, line ends included, and gives the
//       bytes of it that it is done with: all of a last piece, and all but
//       at most longestHeldPiece of any other, the rest of which comes again
//       at the front of the next piece. Or it gives asItStands: the piece
//       goes out as it stands (the last with the writer's line end) after
//       what the edit wrote, and the scan copies it with the lines around;
//       standingFrom(k) for the piece without its first k bytes.
//   bool wantsNextLine() const
//       the next line is handed over whatever it begins with.
//   void finish(LineOutput& output, bool afterEdited)
//       the end of the input; afterEdited: the last line went through the
//       edit.
//   void linesRead(std::uint64_t count)   (if the tool counts lines)
//       lines read, told before their output.
#pragma once

#include <cstddef>
#include <limits>

#include "frame/lines/line_marks.h"
#include "frame/lines/text_writer.h"
#include "platform/bytes.h"

namespace frame {

struct LinePiece {
  platform::ByteView bytes;  // without the line end
  bool first;                // the line begins with these bytes
  bool last;                 // and ends after them
  bool afterEdited;          // the line before went through the same edit
};

// The lines an edit looks at: by their first byte, when empty, by their
// length in bytes, or all.
struct LineLooks {
  static constexpr std::size_t noLength = std::numeric_limits<std::size_t>::max();
  int firstByte = -1;
  bool empty = false;
  std::size_t longerThan = noLength;
  bool every = false;
  bool byLength() const { return every || longerThan != noLength; }
};

// The most bytes an edit may leave of a piece that is not the last of its
// line: n characters of UTF-8 and one more.
inline constexpr std::size_t longestHeldPiece = 4 * 256 + 4;

// What an edit gives: the bytes of the piece it is done with, or that the
// piece goes out as it stands from byte bytes on.
struct Edited {
  constexpr Edited(std::size_t doneWith, bool standing = false) : bytes(doneWith), asItStands(standing) {}
  std::size_t bytes;
  bool asItStands;
};
inline constexpr Edited asItStands{0, true};
constexpr Edited standingFrom(std::size_t skipped) { return {skipped, true}; }

// What an edit writes to: the writer, behind the lines the pass lets
// through as they stand, which are copied in one move when the edit writes
// or the pass is done with them. It fills the writer's buffer through a
// cursor of its own, and hands the bytes over when a write does not fit
// and when it ends; the writer is not used otherwise while it lives, and
// the reader's buffer does not change.
class LineOutput {
 public:
  explicit LineOutput(TextWriter& writer) : writer_(writer) { takeRoom(); }
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;
  ~LineOutput() { giveRoom(); }

  void write(ByteView text) {
    release();
    if (text.size() <= room()) [[likely]]
      at_ = TextWriter::copyBytes(at_, text);
    else
      slowly([&] { writer_.write(text); });
  }
  void writeLine(ByteView text) {
    release();
    if (text.size() + 2 <= room()) [[likely]]
      at_ = writer_.putLineEnd(TextWriter::copyBytes(at_, text));
    else
      slowly([&] { writer_.writeLine(text); });
  }
  void writeLineEnd() { writeLine({}); }
  void writeRepeated(Byte byte, std::size_t count) {
    release();
    if (count <= room()) [[likely]]
      at_ = TextWriter::fillShort(at_, byte, count);
    else
      slowly([&] { writer_.writeRepeated(byte, count); });
  }
  // Bytes of the reader's buffer (see TextWriter::copyShort).
  void writeFromInput(ByteView text) {
    release();
    copyFromInput(text);
  }
  void writeLineFromInput(ByteView text) {
    release();
    if (text.size() + 2 <= room()) [[likely]]
      at_ = writer_.putLineEnd(copyInput(text));
    else
      slowly([&] { writer_.writeLine(text); });
  }

  // The pass: the input's bytes from on to go out as they stand, after
  // those let through before.
  void letThrough(const Byte* from, const Byte* to) {
    if (from != heldEnd_) {
      release();
      heldFrom_ = from;
    }
    heldEnd_ = to;
  }
  // Copies what was let through; before the reader's buffer changes.
  void release() {
    if (heldEnd_ == heldFrom_) return;
    const ByteView held(heldFrom_, static_cast<std::size_t>(heldEnd_ - heldFrom_));
    heldFrom_ = heldEnd_;
    copyFromInput(held);
  }

 private:
  std::size_t room() const { return static_cast<std::size_t>(end_ - at_); }
  void takeRoom() {
    const TextWriter::Room room = writer_.room();
    at_ = room.at;
    end_ = room.end;
  }
  void giveRoom() {
    if (at_ != nullptr) writer_.filledTo(at_);
    at_ = end_ = nullptr;
  }
  // A write the room does not take goes to the writer itself.
  template <class Write>
  void slowly(Write write) {
    giveRoom();
    write();
    takeRoom();
  }
  void copyFromInput(ByteView text) {
    if (text.size() <= room()) [[likely]]
      at_ = copyInput(text);
    else
      slowly([&] { writer_.write(text); });
  }
  // Bytes of the reader's buffer at the cursor, which has room for them.
  // A short copy reads past their end into what the reader keeps behind
  // its data.
  static_assert(TextWriter::copySpare <= scanSpare);
  Byte* copyInput(ByteView text) const {
    return text.size() <= TextWriter::longestShortCopy ? TextWriter::copyShort(at_, text)
                                                       : TextWriter::copyBytes(at_, text);
  }

  TextWriter& writer_;
  Byte* at_ = nullptr;   // the cursor in the writer's buffer
  Byte* end_ = nullptr;  // and the end of its room
  const Byte* heldFrom_ = nullptr;
  const Byte* heldEnd_ = nullptr;
};

// The piece as it stands, and the line end after the last.
inline void writePiece(LineOutput& output, const LinePiece& piece) {
  if (piece.last) output.writeLineFromInput(piece.bytes);
  else output.writeFromInput(piece.bytes);
}

}  // namespace frame
