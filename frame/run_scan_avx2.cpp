// SPDX-License-Identifier: MIT
// The scan of run_scan.h with AVX2, for the processors that have it. This
// file alone is compiled for AVX2; the program asks the processor before it
// calls in here.
#include <immintrin.h>

#include "frame/run_scan_blocks.h"

namespace frame {
namespace {

__m256i load(const Byte* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
__m256i same(__m256i bytes, Byte wanted) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(wanted))); }
std::uint64_t maskOf(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

struct Avx2Blocks {
  static std::uint64_t equal(const Byte* p, Byte wanted) { return maskOf(same(load(p), wanted), same(load(p + 32), wanted)); }
  static void copy(Byte* to, const Byte* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), load(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), load(from + 32));
  }
  template <bool dos, bool twoLooks>
  static std::uint64_t quickLook(const Byte* p, Byte* to, Byte lookA, Byte lookB) {
    const __m256i low = load(p), high = load(p + 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), high);
    const auto looked = [&](__m256i next) {
      return twoLooks ? _mm256_or_si256(same(next, lookA), same(next, lookB)) : same(next, lookA);
    };
    __m256i wrongLow, wrongHigh;
    if constexpr (dos) {
      // A CR is fine when its LF follows and the next line needs no look.
      const __m256i fineLow = _mm256_andnot_si256(looked(load(p + 2)), same(load(p + 1), lineFeed));
      const __m256i fineHigh = _mm256_andnot_si256(looked(load(p + 34)), same(load(p + 33), lineFeed));
      wrongLow = _mm256_andnot_si256(fineLow, same(low, carriageReturn));
      wrongHigh = _mm256_andnot_si256(fineHigh, same(high, carriageReturn));
    } else {
      // An LF is fine when no CR comes before it and the next line needs no look.
      wrongLow = _mm256_and_si256(same(low, lineFeed),
                                  _mm256_or_si256(same(load(p - 1), carriageReturn), looked(load(p + 1))));
      wrongHigh = _mm256_and_si256(same(high, lineFeed),
                                   _mm256_or_si256(same(load(p + 31), carriageReturn), looked(load(p + 33))));
    }
    const __m256i wrong = _mm256_or_si256(wrongLow, wrongHigh);
    if (_mm256_testz_si256(wrong, wrong)) return 0;
    return maskOf(wrongLow, wrongHigh);
  }
};

}  // namespace

ScanResult scanRunAvx2(const ScanRequest& request) { return scanWith<Avx2Blocks>(request); }

}  // namespace frame
