// SPDX-License-Identifier: MIT
// Characters of UTF-8 text, as the tools count them for Unix texts: a valid
// sequence of one to four bytes is one character, and so is every byte that
// is not part of a valid sequence.
#pragma once

#include <cstddef>

#include "platform/bytes.h"

namespace lines::utf8 {

using platform::Byte;

// The length of the character that starts at from (before end): 1 to 4.
inline std::size_t characterLength(const Byte* from, const Byte* end) {
  const auto inRange = [end](const Byte* at, Byte low, Byte high) { return at < end && *at >= low && *at <= high; };
  const Byte lead = *from;
  if (lead < 0xC2) return 1;  // ASCII, a stray continuation byte, C0 or C1
  if (lead < 0xE0) return inRange(from + 1, 0x80, 0xBF) ? 2 : 1;
  if (lead < 0xF0) {
    const Byte low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return inRange(from + 1, low, high) && inRange(from + 2, 0x80, 0xBF) ? 3 : 1;
  }
  if (lead < 0xF5) {
    const Byte low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return inRange(from + 1, low, high) && inRange(from + 2, 0x80, 0xBF) && inRange(from + 3, 0x80, 0xBF) ? 4 : 1;
  }
  return 1;
}

// The byte-order mark that Windows editors put at the start of a UTF-8 text.
inline constexpr Byte byteOrderMark[3] = {0xEF, 0xBB, 0xBF};

// What bytes hold, as UTF-8: only ASCII, valid UTF-8 with characters of
// two or more bytes, or bytes of no valid sequence.
enum class Form { ascii, utf8, notUtf8 };
// A sequence cut off at the end counts as valid when more bytes follow.
Form formOf(const Byte* from, const Byte* end, bool moreFollow);

// The end of the first count characters from from on; end when there are
// fewer.
const Byte* afterCharacters(const Byte* from, const Byte* end, std::size_t count);

// A plain text holds only bytes below 80 and two-byte characters, a lead
// C2 to DF followed by its continuation: most Russian prose. There the
// characters are the bytes that are no continuation, counted faster.
bool isPlain(const Byte* from, const Byte* end);
// The end of the first count characters of a plain text; end when there
// are fewer.
const Byte* afterPlainCharacters(const Byte* from, const Byte* end, std::size_t count);

// The walks for a caller that walks often: the best ones for this
// processor, asked once.
using Walk = const Byte* (*)(const Byte* from, const Byte* end, std::size_t count);
struct Walks {
  Walk afterCharacters;
  bool (*isPlain)(const Byte* from, const Byte* end);
  Walk afterPlainCharacters;
};
Walks bestWalks();

// The same walks for each set of instructions.
const Byte* afterCharactersBaseline(const Byte* from, const Byte* end, std::size_t count);
bool isPlainBaseline(const Byte* from, const Byte* end);
const Byte* afterPlainCharactersBaseline(const Byte* from, const Byte* end, std::size_t count);
#if defined(ZELTU_HAVE_AVX2_SCAN)
const Byte* afterCharactersAvx2(const Byte* from, const Byte* end, std::size_t count);
bool isPlainAvx2(const Byte* from, const Byte* end);
const Byte* afterPlainCharactersAvx2(const Byte* from, const Byte* end, std::size_t count);
#endif

}  // namespace lines::utf8
