// SPDX-License-Identifier: MIT
// A rule's patches (line_patch.h) applied to the lines of a window without
// odd line ends, as the block scan marked them: the lines the rule looks
// at are found from the event masks a word at a time, the bytes between
// two of them go out in one copy, and each gets its patch from a table
// made of the rule.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "lines/byte_scan.h"
#include "lines/line_ends.h"
#include "lines/line_patch.h"
#include "lines/padded_buffer.h"

namespace lines {

template <const LineGrammar& grammar, class Edit>
class PatchWalk {
  using Rule = typename Edit::PatchRule;
  static constexpr std::size_t none = ~std::size_t{0};
  static constexpr std::size_t lineEnd = grammar.afterWritersEnd();
  static constexpr std::size_t block = 64;

  static constexpr std::size_t index(LineKind kind, bool afterMark) {
    return 2 * static_cast<std::size_t>(kind) + (afterMark ? 1 : 0);
  }
  struct Table {
    LinePatch patch[2 * lineKinds];
    std::uint8_t ahead[2 * lineKinds];    // the line end written ahead
    std::uint8_t skipped[2 * lineKinds];  // the line end of a line dropped
  };
  static constexpr Table table() {
    Table made{};
    for (const LineKind kind : {LineKind::other, LineKind::firstByte, LineKind::spaces, LineKind::empty}) {
      for (const bool afterMark : {false, true}) {
        const LinePatch patch = Rule::patch(kind, afterMark);
        made.patch[index(kind, afterMark)] = patch;
        made.ahead[index(kind, afterMark)] = patch.lineEndBefore ? lineEnd : 0;
        made.skipped[index(kind, afterMark)] = patch.dropped ? lineEnd : 0;
      }
    }
    return made;
  }
  static constexpr Table patches = table();
  static constexpr bool any(bool LinePatch::*field) {
    for (const LinePatch& patch : patches.patch)
      if (patch.*field) return true;
    return false;
  }
  static constexpr bool indents = any(&LinePatch::indentBefore);
  static constexpr bool skipsSpaces = any(&LinePatch::spacesSkipped);
  static constexpr bool marks = any(&LinePatch::marks);
  static constexpr bool seesAfterMark = Edit::seesAfterMark;
  static constexpr bool only(LineKind kind, bool LinePatch::*field) {
    for (const LineKind other : {LineKind::other, LineKind::firstByte, LineKind::spaces, LineKind::empty})
      for (const bool afterMark : {false, true})
        if (other != kind && patches.patch[index(other, afterMark)].*field) return false;
    return true;
  }
  static_assert(patches.patch[index(LineKind::other, false)] == LinePatch{},
                "the lines a rule does not look at stay as they are");
  static_assert(only(LineKind::empty, &LinePatch::dropped), "only empty lines are dropped");
  static_assert(!skipsSpaces || Rule::seesSpaces, "a rule that leaves spaces out counts them");
  static_assert(!(patches.patch[index(LineKind::empty, false)].marks || patches.patch[index(LineKind::empty, true)].marks) ||
                    Rule::looks.empty,
                "a rule that marks empty lines looks at them");
  static_assert(!(patches.patch[index(LineKind::other, false)].marks || patches.patch[index(LineKind::other, true)].marks ||
                  patches.patch[index(LineKind::firstByte, false)].marks ||
                  patches.patch[index(LineKind::firstByte, true)].marks),
                "a mark is a line of spaces or an empty one, whose end is known from its spaces");

 public:
  // The spaces of an indent that the tools' rules write at most: one byte's worth.
  static constexpr std::size_t longestIndent = 255;
  // What a line gets ahead of it at most: a line end and an indent.
  static constexpr std::size_t longestAhead = (any(&LinePatch::lineEndBefore) ? lineEnd : 0) + (indents ? longestIndent : 0);
  // A buffer that takes the patched lines of one block, and the spare
  // bytes of a short copy behind them.
  static constexpr std::size_t stagingSize = block + (block / lineEnd + 1) * longestAhead + longestShortCopy;

  // The lines of a window up to limit, the start of the first line that
  // does not end in it; afterMark: the line before it was a mark that the
  // rule saw.
  PatchWalk(const Edit& edit, PaddedBytes bytes, std::size_t limit, const std::uint64_t* lineEnds,
            const std::uint64_t* events, bool afterMark)
      : text_{bytes.data(), limit, lineEnds, events, indents ? indentOf(edit.rule()) : 0, {}},
        ahead_((any(&LinePatch::lineEndBefore) ? lineEnd : 0) + text_.indent) {
    assert(text_.indent <= longestIndent && "the staging buffer takes an indent of one byte's worth");
    // Which patches write or leave out bytes, whatever the line's spaces.
    for (std::size_t which = 0; which < 2 * lineKinds; ++which) {
      const LinePatch& patch = patches.patch[which];
      text_.changing[which] = patch.lineEndBefore || patch.dropped || (patch.indentBefore && text_.indent != 0);
    }
    cursor_.markEnd = afterMark ? 0 : none;
    cursor_.pending = seesAfterMark && afterMark ? 0 : none;
  }

  // How many bytes of lines, a whole number of blocks, room bytes take
  // patched: each line, a line end at least, gets ahead at most.
  std::size_t fits(std::size_t room) const {
    if (room <= ahead_) return 0;
    return (room - ahead_) * lineEnd / (lineEnd + ahead_) / block * block;
  }

  // Writes the lines from begin (a block's start, or where the last call
  // ended) to end (a block's start, or the start of the first line that
  // does not end in the window) into out, which takes what fits said of
  // them, with 2 * 64 spare bytes behind; gives the end of what it wrote.
  Byte* patch(std::size_t begin, std::size_t end, Byte* out) {
    // The walk works on a copy in locals: the bytes it writes could stand
    // for this object's, as far as the compiler knows.
    Walker walker{text_, cursor_, out};
    walker.walk(begin, end);
    cursor_ = walker.cursor;
    return walker.out;
  }

  // Whether the walk patches any line of the window, given whether the
  // scan marked an event.
  bool patchesAny(bool events) const { return events || cursor_.pending == 0 || firstLineLooked(text_); }

  // The start of the last line the rule saw, or none; whether it was a
  // mark, and whether it was dropped.
  std::size_t lastSeen() const { return cursor_.lastSeen; }
  bool lastMarked() const { return cursor_.lastMarked; }
  bool lastDropped() const { return cursor_.lastDropped; }

 private:
  struct Text {
    const Byte* in;  // of a padded buffer
    std::size_t limit;
    const std::uint64_t* lineEnds;
    const std::uint64_t* events;
    std::size_t indent;
    bool changing[2 * lineKinds];  // by the patch's index: see the constructor
  };
  struct Cursor {
    std::size_t from = 0;  // the input before here is written
    std::size_t markEnd;   // where the line after the last mark seen starts, or none
    std::size_t pending;   // the line after a mark, to be patched, or none
    std::size_t lastSeen = none;
    bool lastMarked = false;
    bool lastDropped = false;
  };

  struct Walker {
    const Text text;
    Cursor cursor;
    Byte* out;

    void walk(std::size_t begin, std::size_t end) {
      std::uint64_t carry = begin == 0 ? firstLineLooked(text) : text.events[begin / block - 1] >> (block - lineEnd);
      // The lines looked at that start in the block at i, up to the bit
      // inside (from the line ends before them).
      const auto patchBlock = [&](std::size_t i, std::uint64_t inside) {
        const std::uint64_t ends = text.events[i / block];
        std::uint64_t starts = (ends << lineEnd) | carry;
        carry = ends >> (block - lineEnd);
        if constexpr (seesAfterMark)
          if (cursor.pending - i < block) starts |= std::uint64_t{1} << (cursor.pending - i);
        for (starts &= inside; starts != 0; starts &= starts - 1) {
          patchLine(i + static_cast<std::size_t>(__builtin_ctzll(starts)));
          // The line after a mark is patched too, whatever it begins with.
          if constexpr (seesAfterMark)
            if (cursor.pending - i < block) starts |= (std::uint64_t{1} << (cursor.pending - i)) & inside;
        }
      };
      const std::size_t whole = begin + (end - begin) / block * block;
      for (std::size_t i = begin; i < whole; i += block) patchBlock(i, ~std::uint64_t{0});
      if (whole < end) patchBlock(whole, (std::uint64_t{1} << (end - whole)) - 1);
      if (cursor.from < end) {
        copy(cursor.from, end);
        cursor.from = end;
      }
    }

    bool lineEndAt(std::size_t at) const { return (text.lineEnds[at / block] >> (at % block)) & 1; }

    // The bytes up to the line at start go out, then its patch.
    void patchLine(std::size_t start) {
      if constexpr (seesAfterMark) cursor.pending = none;  // this is it, if there was one
      LineKind kind;
      std::size_t spaces = 0;
      if constexpr (Rule::seesSpaces) {
        if (text.in[start] == ' ') {
          // The count ends at the line's end at the latest.
          spaces = countLeadingBytes(text.in + start, text.in + text.limit, ' ');
          kind = lineEndAt(start + spaces) ? LineKind::spaces : LineKind::firstByte;
        } else {
          kind = kindAt(start);
        }
      } else {
        kind = kindAt(start);
      }
      const std::size_t which = index(kind, marks && start == cursor.markEnd);
      // A line the patch leaves as it stands goes out with the lines
      // around it, in one copy.
      const bool changed = text.changing[which] | (patches.patch[which].spacesSkipped & (spaces != 0));
      if (changed) {
        copy(cursor.from, start);
        out[0] = grammar.written()[0];
        out[lineEnd - 1] = grammar.written()[lineEnd - 1];
        out += patches.ahead[which];
        cursor.from = start + patches.skipped[which];
        if constexpr (indents) {
          if (patches.patch[which].indentBefore) out = fillPadded(out, ' ', text.indent);
        }
        if constexpr (skipsSpaces) {
          if (patches.patch[which].spacesSkipped) cursor.from += spaces;
        }
      }
      if constexpr (marks) {
        cursor.lastMarked = patches.patch[which].marks;
        if (cursor.lastMarked) {
          cursor.markEnd = start + spaces + lineEnd;
          if constexpr (seesAfterMark) cursor.pending = cursor.markEnd;
        }
      }
      cursor.lastSeen = start;
      cursor.lastDropped = patches.skipped[which] != 0;
    }
    // The kind of a line the rule looks at, known when it looks at one kind
    // only.
    LineKind kindAt(std::size_t start) const {
      if constexpr (!Rule::looks.empty && !seesAfterMark) return LineKind::firstByte;
      if constexpr (Rule::looks.firstByte < 0 && !seesAfterMark) return LineKind::empty;
      if (lineEndAt(start)) return LineKind::empty;
      return static_cast<int>(text.in[start]) == Rule::looks.firstByte ? LineKind::firstByte : LineKind::other;
    }
    // The input's bytes from from to to.
    void copy(std::size_t from, std::size_t to) { out = copyPadded(out, text.in + from, to - from); }
  };

  // Whether the rule looks at the window's first line by its kind: the
  // events show the lines after a line end only.
  static bool firstLineLooked(const Text& text) {
    if (text.lineEnds[0] & 1) return Rule::looks.empty;
    return static_cast<int>(text.in[0]) == Rule::looks.firstByte;
  }

  Text text_;
  const std::size_t ahead_;  // what a line gets ahead of it at most
  Cursor cursor_;
};

}  // namespace lines
