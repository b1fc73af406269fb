// The walk of utf8.h with AVX2 and popcnt, 64 bytes at a time, for the
// processors that have them. This file alone is compiled for them; the
// program asks the processor before it calls in here.
#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "frame/utf8_blocks.h"

namespace frame::utf8 {
namespace {

// Two vectors of 32 bytes make a block of 64: one mask of 64 bits for
// each test, half the block steps of Russian prose.
struct Avx2Blocks {
  using Mask = std::uint64_t;
  struct Vector {
    __m256i low, high;
  };
  static constexpr int width = 64;
  static Vector load(const Byte* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
  }
  static Mask below(Vector bytes, int limit) {
    const __m256i bound = _mm256_set1_epi8(static_cast<char>(limit));
    return join(_mm256_cmpgt_epi8(bound, bytes.low), _mm256_cmpgt_epi8(bound, bytes.high));
  }
  static Mask equal(Vector bytes, int value) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(value));
    return join(_mm256_cmpeq_epi8(bytes.low, wanted), _mm256_cmpeq_epi8(bytes.high, wanted));
  }
  static Mask high(Vector bytes) { return join(bytes.low, bytes.high); }
  static int count(Mask mask) { return std::popcount(mask); }

 private:
  // The top bits of the bytes of both halves.
  static Mask join(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<Mask>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
  }
};

}  // namespace

const Byte* afterCharactersAvx2(const Byte* from, const Byte* end, std::size_t count) {
  return walkBlocks<Avx2Blocks>(from, end, count);
}

}  // namespace frame::utf8
