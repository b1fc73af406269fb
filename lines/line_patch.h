// SPDX-License-Identifier: MIT
// A rule a tool states as data: what becomes of a line follows from its
// kind (empty, beginning with the byte looked for, or other) and from
// whether the line before it was empty, and it is no more than a line end
// written before the line or the line left out. The line pass applies such
// a rule to a whole block of lines without a branch per line (line_pass.h);
// PatchEdit applies the same rule to the lines it is handed one at a time,
// as any edit (line_edit.h), so that each tool states its rule once.
//
// A rule is a class with:
//
//   static constexpr LineLooks looks
//       the byte looked for (firstByte) and whether empty lines are looked
//       at; a rule that reads afterEmpty looks at empty lines.
//   static constexpr LinePatch patch(LineKind kind, bool afterEmpty)
//       what becomes of a line of the kind after an empty line or not.
//   static constexpr bool droppedLastStays
//       a dropped line that ends the input is written all the same.
#pragma once

#include <cstdint>

#include "lines/line_edit.h"
#include "lines/line_output.h"
#include "lines/stop.h"

namespace lines {

enum class LineKind : std::uint8_t { other, firstByte, empty };
inline constexpr std::size_t lineKinds = 3;

struct LinePatch {
  bool lineEndBefore = false;  // the writer's line end goes out ahead of the line
  bool dropped = false;        // the line, an empty one, is left out
};

template <class Rule>
class PatchEdit {
 public:
  using PatchRule = Rule;
  static_assert(!Rule::looks.byLength(), "a rule looks at lines by their first byte");

  LineLooks looks() const { return Rule::looks; }
  bool wantsNextLine() const { return false; }

  Outcome<Edited> edit(const LinePiece& piece, LineOutput& output) {
    if (!piece.first) return asItStands;
    const LineKind kind = kindOf(piece);
    const LinePatch patch = Rule::patch(kind, piece.afterEdited && lastEmpty_);
    lastEmpty_ = kind == LineKind::empty;
    droppedLast_ = patch.dropped;
    if (patch.lineEndBefore) TRY(output.writeLineEnd());
    if (patch.dropped) return Edited(0);
    return asItStands;
  }
  Outcome<void> atEnd(LineOutput& output, bool afterEdited) {
    if (Rule::droppedLastStays && afterEdited && droppedLast_) return output.writeLineEnd();
    return {};
  }

  // What the pass needs to go on where the edit left off, and to leave it
  // where a block of lines ends: the last line the edit saw, when the
  // line before the next one went through it.
  bool lastEmpty() const { return lastEmpty_; }
  void sawLast(bool empty, bool dropped) {
    lastEmpty_ = empty;
    droppedLast_ = dropped;
  }

  static LineKind kindOf(const LinePiece& piece) {
    if (piece.last && piece.bytes.empty()) return LineKind::empty;
    if (!piece.bytes.empty() && piece.bytes[0] == Rule::looks.firstByte) return LineKind::firstByte;
    return LineKind::other;
  }

 private:
  bool lastEmpty_ = false;    // the last line seen was empty
  bool droppedLast_ = false;  // and it was dropped
};

template <class Edit>
concept PatchingEdit = requires { typename Edit::PatchRule; };

}  // namespace lines
