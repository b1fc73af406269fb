// SPDX-License-Identifier: MIT
// What ends a line, stated once for the reader, the block scan, the line
// pass and the writer. DOS texts: a line ends at CR, an LF right after it
// belongs to the line end, and a Ctrl-Z ends the data; lines are written
// with CR LF. Unix texts: a line ends at LF, a CR right before it belongs
// to the line end; lines are written with LF.
#pragma once

#include <cstddef>

#include "platform/bytes.h"

namespace lines {

using platform::Byte;
using platform::ByteView;

struct LineGrammar {
  Byte end;           // the byte that ends a line
  Byte partner;       // a byte beside it that belongs to the line end too
  bool partnerAfter;  // right after the end byte, else right before it
  bool ctrlZEndsData;

  // The writer's own line end: the end byte, with the partner after it
  // where it comes after. A line end of any other form is odd: the line
  // gets the writer's in its place.
  constexpr bool oddEnd(const Byte* endByte, const Byte* lineStart) const {
    return partnerAfter ? endByte[1] != partner : endByte > lineStart && endByte[-1] == partner;
  }
  // The end of a line's text, before its line end at endByte.
  constexpr const Byte* textEnd(const Byte* endByte, const Byte* lineStart) const {
    return !partnerAfter && endByte > lineStart && endByte[-1] == partner ? endByte - 1 : endByte;
  }
  // The start of the next line, after the line end at endByte; the byte
  // after it must be at hand.
  constexpr const Byte* nextLine(const Byte* endByte) const {
    return endByte + (partnerAfter && endByte[1] == partner ? 2 : 1);
  }
  // How far the next line begins from the end byte of the writer's own
  // line end.
  constexpr std::size_t afterWritersEnd() const { return partnerAfter ? 2 : 1; }
  // Whether the line at start is empty: its line end comes first.
  constexpr bool emptyLineAt(const Byte* start) const {
    return start[0] == end || (!partnerAfter && start[0] == partner && start[1] == end);
  }
  // The bytes of the writer's line end.
  constexpr ByteView written() const { return partnerAfter ? ByteView(crLf, 2) : ByteView(crLf + 1, 1); }

  static constexpr Byte crLf[2] = {platform::carriageReturn, platform::lineFeed};
};

inline constexpr LineGrammar dosLines{platform::carriageReturn, platform::lineFeed, true, true};
inline constexpr LineGrammar unixLines{platform::lineFeed, platform::carriageReturn, false, false};

}  // namespace lines
