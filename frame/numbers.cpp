// SPDX-License-Identifier: MIT
#include "frame/numbers.h"

#include <algorithm>

namespace frame {
namespace {

// Turns a zero-based index into the error result of both parsers, with value 0; an index equal to
// the text's length means that it ended too early.
ParsedInteger failAt(std::size_t index) {
  // Positions count from 1; one past 65535 cannot be told apart from
  // success, so longer texts report the last position there is.
  return {0, static_cast<std::uint16_t>(std::min<std::size_t>(index + 1, 0xFFFF))};
}

int hexDigit(Byte b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

}  // namespace

// Takes one optional sign, then $ and hex digits or decimal digits, up to the very end; blanks are
// errors here. A lone "-" fails at position 2.
ParsedInteger parseNumberBody(ByteView text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return failAt(i);
  std::uint32_t value = 0;
  if (text[i] == '$') {
    if (++i == text.size()) return failAt(i);
    for (; i < text.size(); ++i) {
      const int digit = hexDigit(text[i]);
      // A digit still fits while the top four bits are clear, so leading zeros are free and
      // $FFFFFFFF gives -1.
      if (digit < 0 || (value & 0xF0000000u) != 0) return failAt(i);
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
  } else {
    for (; i < text.size(); ++i) {
      const Byte b = text[i];
      if (b < '0' || b > '9') return failAt(i);
      const std::uint32_t next = value * 10 + static_cast<std::uint32_t>(b - '0');
      // The first test catches values whose product could wrap in 32 bits; the second catches
      // 2147483648, at its tenth digit.
      if (value > 214748364u || next > 2147483647u) return failAt(i);
      value = next;
    }
  }
  // Negated unsigned, where $80000000 cannot overflow.
  if (negative) value = 0u - value;
  return {static_cast<std::int32_t>(value), 0};
}

ParsedInteger parseInteger(ByteView text) {
  std::size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') ++blanks;
  if (blanks == text.size()) return failAt(blanks);
  ParsedInteger parsed = parseNumberBody(text.subspan(blanks));
  // Moves the position past the blanks: "  1x" fails at 2 in the body, so at 4 here. Zero stays
  // success.
  if (parsed.errorPosition != 0)
    parsed.errorPosition = static_cast<std::uint16_t>(std::min<std::size_t>(parsed.errorPosition + blanks, 0xFFFF));
  return parsed;
}

}  // namespace frame
