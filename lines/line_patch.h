// SPDX-License-Identifier: MIT
// A rule a tool states as data: what becomes of a line follows from its
// kind (empty, of spaces only, beginning with the byte looked for, or
// other) and from whether the line before it was a mark, and it is no more
// than a line end or an indent of spaces written ahead of the line, its
// leading spaces left out, or the line (an empty one) left out. The line
// pass applies such a rule to the lines of a window found from the masks,
// without a call per line (line_pass.h); PatchEdit applies the same rule
// to the lines it is handed one at a time, as any edit (line_edit.h), so
// that each tool states its rule once.
//
// A rule is a class with:
//
//   static constexpr LineLooks looks
//       the byte looked for (firstByte) and whether empty lines are looked
//       at.
//   static constexpr bool seesSpaces
//       a line of spaces only is a kind of its own (the byte looked for is
//       a space); else it is of the kind firstByte.
//   static constexpr LinePatch patch(LineKind kind, bool afterMark)
//       what becomes of a line of the kind after a mark or not.
//   static constexpr EndPatch atEnd(bool afterMark, bool afterDropped)
//       what the end of the input gets after a mark or a dropped line.
//   std::size_t indent() const   (if the rule writes an indent)
//       the spaces of an indent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lines/byte_scan.h"
#include "lines/line_edit.h"
#include "lines/line_output.h"
#include "lines/stop.h"

namespace lines {

enum class LineKind : std::uint8_t { other, firstByte, spaces, empty };
inline constexpr std::size_t lineKinds = 4;

struct LinePatch {
  bool lineEndBefore = false;  // the writer's line end goes out ahead of the line
  bool indentBefore = false;   // the rule's indent goes out ahead of the line
  bool spacesSkipped = false;  // the line's leading spaces are left out
  bool dropped = false;        // the line, an empty one, is left out
  bool marks = false;          // the line is a mark: the next one comes after it

  constexpr bool operator==(const LinePatch&) const = default;
};

struct EndPatch {
  bool indent = false;   // the rule's indent
  bool lineEnd = false;  // then the writer's line end
};

template <class Rule>
std::size_t indentOf(const Rule& rule) {
  if constexpr (requires { rule.indent(); }) return rule.indent();
  return 0;
}

template <class Rule>
class PatchEdit {
 public:
  using PatchRule = Rule;
  static_assert(!Rule::looks.byLength(), "a rule looks at lines by their first byte");
  static_assert(!Rule::seesSpaces || Rule::looks.firstByte == ' ', "a rule that sees lines of spaces looks at spaces");

  explicit PatchEdit(Rule rule = {}) : rule_(rule) {}

  // The lines after a mark are handed over whatever they begin with when
  // the rule changes those of the kind other.
  static constexpr bool seesAfterMark = Rule::patch(LineKind::other, true) != LinePatch{};

  const Rule& rule() const { return rule_; }
  LineLooks looks() const { return Rule::looks; }
  bool wantsNextLine() const { return seesAfterMark && markedLast_; }

  Outcome<Edited> edit(const LinePiece& piece, LineOutput& output) {
    if (piece.first) {
      afterMark_ = piece.afterEdited && markedLast_;
      spaces_ = 0;
      counting_ = Rule::seesSpaces && !piece.bytes.empty() && piece.bytes[0] == ' ';
      if (!counting_) return apply(kindOf(piece), 0, output);
    }
    if (!counting_) return asItStands;
    // Whether a line that begins with spaces holds only spaces shows at its
    // first other byte or at its end: its spaces are counted until then.
    const std::size_t leading = countLeadingBytes(piece.bytes.data(), piece.bytes.data() + piece.bytes.size(), ' ');
    if (leading == piece.bytes.size() && !piece.last) {
      spaces_ += leading;
      return Edited(leading);
    }
    counting_ = false;
    return apply(leading == piece.bytes.size() ? LineKind::spaces : LineKind::firstByte, leading, output);
  }
  Outcome<void> atEnd(LineOutput& output, bool afterEdited) {
    const EndPatch end = Rule::atEnd(afterEdited && markedLast_, afterEdited && droppedLast_);
    if (end.indent) TRY(output.writeRepeated(' ', indentOf(rule_)));
    if (end.lineEnd) TRY(output.writeLineEnd());
    return {};
  }

  // The pass leaves the edit where a window of lines ends: the last line
  // was a mark, or was dropped; and learns whether the next comes after a
  // mark.
  bool markedLast() const { return markedLast_; }
  void sawLast(bool marked, bool dropped) {
    markedLast_ = marked;
    droppedLast_ = dropped;
  }

 private:
  static LineKind kindOf(const LinePiece& piece) {
    if (piece.last && piece.bytes.empty()) return LineKind::empty;
    if (!piece.bytes.empty() && piece.bytes[0] == Rule::looks.firstByte) return LineKind::firstByte;
    return LineKind::other;
  }
  // The line's patch, once its kind is known; leading: its spaces in the
  // piece at hand, after those of the pieces before.
  Outcome<Edited> apply(LineKind kind, std::size_t leading, LineOutput& output) {
    const LinePatch patch = Rule::patch(kind, afterMark_);
    markedLast_ = patch.marks;
    droppedLast_ = patch.dropped;
    if (patch.lineEndBefore) TRY(output.writeLineEnd());
    if (patch.indentBefore) TRY(output.writeRepeated(' ', indentOf(rule_)));
    if (patch.dropped) return Edited(0);
    if (patch.spacesSkipped) return standingFrom(leading);
    if (spaces_ > 0) TRY(output.writeRepeated(' ', spaces_));
    return asItStands;
  }

  Rule rule_;
  bool afterMark_ = false;   // the line at hand comes after a mark
  bool markedLast_ = false;  // the last line seen was a mark
  bool droppedLast_ = false;  // the last line seen was dropped
  bool counting_ = false;    // the line's kind waits for the end of its spaces
  std::size_t spaces_ = 0;   // the spaces of its pieces before
};

template <class Edit>
concept PatchingEdit = requires { typename Edit::PatchRule; };

}  // namespace lines
