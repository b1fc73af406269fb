// SPDX-License-Identifier: MIT
// The walk of utf8.h with AVX2 and popcnt, 64 bytes at a time, for the
// processors that have them. This file alone is compiled for them; the
// program asks the processor before it calls in here.
#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "lines/utf8_blocks.h"

namespace lines::utf8 {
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

  using Leads = __m256i;  // of the last 32 bytes
  static bool quickBlock(const Byte* p, Leads& leads, Mask& continuation) {
    const Vector bytes = load(p);
    const __m256i followsLow = below(bytes.low, -64), followsHigh = below(bytes.high, -64);
    const __m256i leadLow = twoByteLeads(bytes.low), leadHigh = twoByteLeads(bytes.high);
    // A continuation exactly after each lead, and no other high byte.
    const __m256i wrongLow = _mm256_or_si256(_mm256_xor_si256(followsLow, oneByteOn(leadLow, leads)),
                                             _mm256_andnot_si256(_mm256_or_si256(followsLow, leadLow), bytes.low));
    const __m256i wrongHigh = _mm256_or_si256(_mm256_xor_si256(followsHigh, oneByteOn(leadHigh, leadLow)),
                                              _mm256_andnot_si256(_mm256_or_si256(followsHigh, leadHigh), bytes.high));
    if (!_mm256_testz_si256(_mm256_or_si256(wrongLow, wrongHigh), _mm256_set1_epi8(-128))) return false;
    leads = leadHigh;
    continuation = join(followsLow, followsHigh);
    return true;
  }

 private:
  static __m256i below(__m256i bytes, int limit) { return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(limit)), bytes); }
  static __m256i twoByteLeads(__m256i bytes) { return _mm256_andnot_si256(below(bytes, -62), below(bytes, -32)); }
  // Each byte's byte before: the bytes moved on by one, the last of before
  // coming in first.
  static __m256i oneByteOn(__m256i bytes, __m256i before) {
    return _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(before, bytes, 0x21), 15);
  }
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

bool isPlainAvx2(const Byte* from, const Byte* end) { return plainBlocks<Avx2Blocks>(from, end); }

const Byte* afterPlainCharactersAvx2(const Byte* from, const Byte* end, std::size_t count) {
  return afterPlainBlocks<Avx2Blocks>(from, end, count);
}

}  // namespace lines::utf8
