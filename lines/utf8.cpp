// SPDX-License-Identifier: MIT
#include "lines/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lines/processor.h"
#include "lines/utf8_blocks.h"

namespace lines::utf8 {
namespace {

#if defined(__SSE2__)

// Bits set in a mask of 16, by table: the baseline x86-64 has no popcnt.
constexpr auto bitCounts = [] {
  std::array<std::uint8_t, 256> counts{};
  for (unsigned i = 0; i < 256; ++i) counts[i] = static_cast<std::uint8_t>((i & 1) + counts[i / 2]);
  return counts;
}();

struct Sse2Blocks {
  using Mask = unsigned;
  using Vector = __m128i;
  static constexpr int width = 16;
  static Vector load(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Mask below(Vector bytes, int limit) {
    return static_cast<Mask>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(limit)))));
  }
  static Mask equal(Vector bytes, int value) {
    return static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)))));
  }
  static Mask high(Vector bytes) { return static_cast<Mask>(_mm_movemask_epi8(bytes)); }
  static int count(Mask mask) { return bitCounts[mask & 0xFF] + bitCounts[mask >> 8]; }

  using Leads = __m128i;
  static bool quickBlock(const Byte* p, Leads& leads, Mask& continuation) {
    const Vector bytes = load(p);
    const Vector follows = _mm_cmplt_epi8(bytes, _mm_set1_epi8(-64));
    const Vector lead = _mm_andnot_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(-62)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)));
    // Each byte's byte before, as a lead or not.
    const Vector afterLead = _mm_or_si128(_mm_slli_si128(lead, 1), _mm_srli_si128(leads, 15));
    // A continuation exactly after each lead, and no other high byte.
    const Vector wrong = _mm_or_si128(_mm_xor_si128(follows, afterLead), _mm_andnot_si128(_mm_or_si128(follows, lead), bytes));
    if (_mm_movemask_epi8(wrong) != 0) return false;
    leads = lead;
    continuation = static_cast<Mask>(_mm_movemask_epi8(follows));
    return true;
  }
};

#endif

}  // namespace

const Byte* afterCharactersBaseline(const Byte* from, const Byte* end, std::size_t count) {
#if defined(__SSE2__)
  return walkBlocks<Sse2Blocks>(from, end, count);
#else
  return byCharacters(from, end, count);
#endif
}

// Without vectors no text is taken as plain: the exact walk counts it.
bool isPlainBaseline([[maybe_unused]] const Byte* from, [[maybe_unused]] const Byte* end) {
#if defined(__SSE2__)
  return plainBlocks<Sse2Blocks>(from, end);
#else
  return false;
#endif
}

const Byte* afterPlainCharactersBaseline(const Byte* from, const Byte* end, std::size_t count) {
#if defined(__SSE2__)
  return afterPlainBlocks<Sse2Blocks>(from, end, count);
#else
  return byCharacters(from, end, count);
#endif
}

Form formOf(const Byte* from, const Byte* end, bool moreFollow) {
  Form form = Form::ascii;
  while (from < end) {
    if (*from < 0x80) {
      ++from;
      continue;
    }
    const std::size_t length = characterLength(from, end);
    if (length == 1) {
      // A lead whose sequence the end cut off may be whole with the bytes after.
      const bool cutOff = moreFollow && end - from < 4 && *from >= 0xC2 && *from <= 0xF4 &&
                          std::all_of(from + 1, end, [](Byte byte) { return byte >= 0x80 && byte <= 0xBF; });
      return cutOff ? form : Form::notUtf8;
    }
    form = Form::utf8;
    from += length;
  }
  return form;
}

Walks bestWalks() {
#if defined(ZELTU_HAVE_AVX2_SCAN)
  if (processorHasAvx2()) return {afterCharactersAvx2, isPlainAvx2, afterPlainCharactersAvx2};
#endif
  return {afterCharactersBaseline, isPlainBaseline, afterPlainCharactersBaseline};
}

namespace {
const Walks& best() {
  static const Walks walks = bestWalks();
  return walks;
}
}  // namespace

const Byte* afterCharacters(const Byte* from, const Byte* end, std::size_t count) {
  return best().afterCharacters(from, end, count);
}

bool isPlain(const Byte* from, const Byte* end) { return best().isPlain(from, end); }

const Byte* afterPlainCharacters(const Byte* from, const Byte* end, std::size_t count) {
  return best().afterPlainCharacters(from, end, count);
}

}  // namespace lines::utf8
