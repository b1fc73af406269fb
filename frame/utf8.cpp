#include "frame/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frame::utf8 {
namespace {

bool inRange(const Byte* at, const Byte* end, Byte low, Byte high) { return at < end && *at >= low && *at <= high; }
bool isContinuation(const Byte* at, const Byte* end) { return inRange(at, end, 0x80, 0xBF); }

const Byte* byCharacters(const Byte* from, const Byte* end, std::size_t& count) {
  while (count > 0 && from < end) {
    from += characterLength(from, end);
    --count;
  }
  return from;
}

#if defined(__SSE2__)

// The bytes of a block of 16 by kind, one bit each.
struct BlockKinds {
  unsigned continuation;  // 80 to BF
  unsigned lead2;         // C2 to DF: the first of two bytes
  unsigned lead3;         // E1 to EC, EE, EF: the first of three, whatever follows
  unsigned other;         // C0, C1, E0, ED, F0 to FF: left to the exact decoder
};

BlockKinds kindsOf(const Byte* block) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const auto below = [&](int limit) {  // signed: 80 is -128, BF is -65
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(limit)))));
  };
  const auto equal = [&](int value) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)))));
  };
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  const unsigned toBF = below(-64), toC1 = below(-62), toDF = below(-32), toEF = below(-16);
  const unsigned e0OrEd = equal(-32) | equal(-19);
  return {toBF, toDF & ~toC1, toEF & ~toDF & ~e0OrEd, (high & ~toEF) | (toC1 & ~toBF) | e0OrEd};
}

#endif

}  // namespace

std::size_t characterLength(const Byte* from, const Byte* end) {
  const Byte lead = *from;
  if (lead < 0xC2) return 1;  // ASCII, a stray continuation byte, C0 or C1
  if (lead < 0xE0) return isContinuation(from + 1, end) ? 2 : 1;
  if (lead < 0xF0) {
    const Byte low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return inRange(from + 1, end, low, high) && isContinuation(from + 2, end) ? 3 : 1;
  }
  if (lead < 0xF5) {
    const Byte low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return inRange(from + 1, end, low, high) && isContinuation(from + 2, end) && isContinuation(from + 3, end) ? 4
                                                                                                                : 1;
  }
  return 1;
}

const Byte* afterCharacters(const Byte* from, const Byte* end, std::size_t count) {
#if defined(__SSE2__)
  // Blocks of one-, two- and three-byte characters are counted by their
  // bytes that are no continuation; a character may run on into the next
  // block. A block of anything else goes through the exact decoder.
  while (count > 0 && end - from >= 16) {
    unsigned expected = 0, needed = 0;  // continuation bytes due at the block's start
    bool leadAt15 = false, lead3At14 = false;  // of the block before
    const Byte* block = from;
    for (; end - block >= 16; block += 16) {
      const BlockKinds kinds = kindsOf(block);
      const unsigned leads = kinds.lead2 | kinds.lead3;
      const unsigned expect = (leads << 1) | (kinds.lead3 << 2) | expected;
      const unsigned need = (kinds.lead3 << 1) | (kinds.lead3 << 2) | needed;
      const bool counted = (kinds.continuation & ~expect) == 0 && (need & 0xFFFF & ~kinds.continuation) == 0 &&
                           kinds.other == 0;
      if (!counted) break;
      unsigned starts = ~kinds.continuation & 0xFFFF;
      const auto inBlock = static_cast<std::size_t>(__builtin_popcount(starts));
      if (inBlock >= count) {
        for (std::size_t skipped = 1; skipped < count; ++skipped) starts &= starts - 1;
        const Byte* last = block + __builtin_ctz(starts);
        return last + characterLength(last, end);
      }
      count -= inBlock;
      expected = (expect >> 16) & 3;
      needed = (need >> 16) & 3;
      leadAt15 = (leads & 0x8000) != 0;
      lead3At14 = (kinds.lead3 & 0x4000) != 0;
    }
    // The character that runs on into this block is taken up again from
    // its first byte, and no longer counted.
    from = block;
    if (leadAt15) from = block - 1;
    else if (lead3At14) from = block - 2;
    if (from != block) ++count;
    if (end - block < 16) break;
    const Byte* const past = block + 16;
    while (count > 0 && from < past) {
      from += characterLength(from, end);
      --count;
    }
  }
#endif
  return byCharacters(from, end, count);
}

}  // namespace frame::utf8
