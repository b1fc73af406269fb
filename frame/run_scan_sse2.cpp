// SPDX-License-Identifier: MIT
// The scan of run_scan.h with the vector instructions every x86-64
// processor has (SSE2), or with plain loops elsewhere.
#include "frame/run_scan_blocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frame {
namespace {

#if defined(__SSE2__)

__m128i load(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i same(__m128i bytes, Byte wanted) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(wanted))); }
// Gives bit at + i for byte i of the 16. The widening to 64 bits comes before the shift because at
// reaches 48: a match at byte 3 with at 32 sets bit 35.
std::uint64_t maskOf(__m128i bytes, int at) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(bytes))) << at;
}

struct BaselineBlocks {
  static std::uint64_t equal(const Byte* p, Byte wanted) {
    std::uint64_t mask = 0;
    for (int at = 0; at < 64; at += 16) mask |= maskOf(same(load(p + at), wanted), at);
    return mask;
  }
  static void copy(Byte* to, const Byte* from) {
    for (int at = 0; at < 64; at += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), load(from + at));
  }
  template <bool dos, bool twoLooks>
  static std::uint64_t quickLook(const Byte* p, Byte* to, Byte lookA, Byte lookB) {
    __m128i wrong[4];
    for (int part = 0; part < 4; ++part) {
      const Byte* const at = p + 16 * part;
      const __m128i bytes = load(at);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * part), bytes);
      // The byte that would begin the next line, seen from each possible line end: two past a CR,
      // one past an LF. In the last part the CR LF case reads up to p + 65, which is why
      // quickMargin is 66.
      const __m128i next = load(at + (dos ? 2 : 1));
      const __m128i looked = twoLooks ? _mm_or_si128(same(next, lookA), same(next, lookB)) : same(next, lookA);
      if constexpr (dos) {
        // andnot inverts its first operand: fine marks places followed by an LF with no looked-for
        // byte after it. The next line then keeps the CRs that are not fine.
        const __m128i fine = _mm_andnot_si128(looked, same(load(at + 1), lineFeed));
        wrong[part] = _mm_andnot_si128(fine, same(bytes, carriageReturn));
      } else {
        // For part 0 this reads the byte before the block, so a CR that ended the previous block
        // is still seen.
        const __m128i before = same(load(at - 1), carriageReturn);
        wrong[part] = _mm_and_si128(same(bytes, lineFeed), _mm_or_si128(before, looked));
      }
    }
    // One test of the four parts joined lets a block without events return early; the full mask is
    // built only when some bit is set.
    const __m128i any = _mm_or_si128(_mm_or_si128(wrong[0], wrong[1]), _mm_or_si128(wrong[2], wrong[3]));
    if (_mm_movemask_epi8(any) == 0) return 0;
    return maskOf(wrong[0], 0) | maskOf(wrong[1], 16) | maskOf(wrong[2], 32) | maskOf(wrong[3], 48);
  }
};

#else

struct BaselineBlocks {
  static std::uint64_t equal(const Byte* p, Byte wanted) {
    std::uint64_t mask = 0;
    // Byte i sets bit i, so the lowest set bit is the earliest match, as scanBlocks expects.
    for (int i = 0; i < 64; ++i) mask |= std::uint64_t{p[i] == wanted} << i;
    return mask;
  }
  static void copy(Byte* to, const Byte* from) { std::memcpy(to, from, 64); }
  template <bool dos, bool twoLooks>
  static std::uint64_t quickLook(const Byte* p, Byte* to, Byte lookA, Byte lookB) {
    copy(to, p);
    const Byte* const next = p + (dos ? 2 : 1);
    const std::uint64_t looked = equal(next, lookA) | (twoLooks ? equal(next, lookB) : 0);
    // With a CR at byte 5, an LF at 6 and lookA at 7, looked has bit 5 set, so the CR is not fine
    // and bit 5 stays in the result.
    if constexpr (dos) return equal(p, carriageReturn) & ~(equal(p + 1, lineFeed) & ~looked);
    return equal(p, lineFeed) & (equal(p - 1, carriageReturn) | looked);
  }
};

#endif

}  // namespace

ScanResult scanRunBaseline(const ScanRequest& request) { return scanWith<BaselineBlocks>(request); }

}  // namespace frame
