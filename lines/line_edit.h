// SPDX-License-Identifier: MIT
// What a tool states of its rule: an edit of one line, given what came
// before it. The line pass (line_pass.h) hands the edit the lines it looks
// at, whole, as the block scan finds them, and every line to its line step
// that a block cannot take (a line longer than the buffer comes in pieces);
// both apply the same edit. A rule stated as patches is an edit too
// (line_patch.h). An edit is a class with:
//
//   LineLooks looks() const
//       the lines the edit must see; every other line it would copy
//       unchanged, and the scan copies it so.
//   Outcome<Edited> edit(const LinePiece& piece, LineOutput& output)
//       writes what the piece becomes, line ends included, and gives the
//       bytes of it that it is done with: all of a last piece, and all but
//       at most longestHeldPiece of any other, the rest of which comes again
//       at the front of the next piece. Or it gives asItStands: the piece
//       goes out as it stands (the last with the writer's line end) after
//       what the edit wrote, and the scan copies it with the lines around;
//       standingFrom(k) for the piece without its first k bytes.
//   bool wantsNextLine() const
//       the next line is handed over whatever it begins with.
//   Outcome<void> atEnd(LineOutput& output, bool afterEdited)
//       the end of the input; afterEdited: the last line went through the
//       edit.
//   Outcome<void> linesRead(std::uint64_t count)   (if the tool counts lines)
//       lines read, told before their output.
#pragma once

#include <cstddef>
#include <limits>

#include "lines/line_file_settings.h"
#include "lines/line_output.h"
#include "lines/padded_buffer.h"
#include "lines/stop.h"

namespace lines {

struct LinePiece {
  PaddedBytes bytes;  // without the line end
  bool first;         // the line begins with these bytes
  bool last;          // and ends after them
  bool afterEdited;   // the line before went through the same edit
};

// The lines an edit looks at: by their first byte, when empty, by their
// length in bytes, or all.
struct LineLooks {
  static constexpr std::size_t noLength = std::numeric_limits<std::size_t>::max();
  int firstByte = -1;
  bool empty = false;
  std::size_t longerThan = noLength;
  bool every = false;
  constexpr bool byLength() const { return every || longerThan != noLength; }
};

// What an edit gives: the bytes of the piece it is done with, or that the
// piece goes out as it stands from byte bytes on.
struct Edited {
  constexpr Edited(std::size_t doneWith, bool standing = false) : bytes(doneWith), asItStands(standing) {}
  constexpr Edited() : Edited(0) {}
  std::size_t bytes;
  bool asItStands;
};
inline constexpr Edited asItStands{0, true};
constexpr Edited standingFrom(std::size_t skipped) { return {skipped, true}; }

// The piece as it stands, and the line end after the last.
inline Outcome<void> writePiece(LineOutput& output, const LinePiece& piece, CheckSite site = {}) {
  if (piece.last) return output.writeLineFromInput(piece.bytes, site);
  return output.writeFromInput(piece.bytes, site);
}

}  // namespace lines
