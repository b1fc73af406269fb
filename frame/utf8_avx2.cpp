// The walk of utf8.h with AVX2 and popcnt, 32 bytes at a time, for the
// processors that have them. This file alone is compiled for them; the
// program asks the processor before it calls in here.
#include <immintrin.h>

#include "frame/utf8_blocks.h"

namespace frame::utf8 {
namespace {

struct Avx2Blocks {
  using Mask = std::uint32_t;
  using Vector = __m256i;
  static constexpr int width = 32;
  static Vector load(const Byte* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static Mask below(Vector bytes, int limit) {
    return static_cast<Mask>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(limit)), bytes)));
  }
  static Mask equal(Vector bytes, int value) {
    return static_cast<Mask>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)))));
  }
  static Mask high(Vector bytes) { return static_cast<Mask>(_mm256_movemask_epi8(bytes)); }
  static int count(Mask mask) { return __builtin_popcount(mask); }
};

}  // namespace

const Byte* afterCharactersAvx2(const Byte* from, const Byte* end, std::size_t count) {
  return walkBlocks<Avx2Blocks>(from, end, count);
}

}  // namespace frame::utf8
