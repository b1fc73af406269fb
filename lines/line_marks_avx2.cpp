// SPDX-License-Identifier: MIT
// The scan of line_marks.h with AVX2, for the processors that have it. This
// file alone is compiled for AVX2; the program asks the processor before it
// calls in here.
#include <immintrin.h>

#include "lines/line_marks_blocks.h"

namespace lines {
namespace {

struct Avx2Blocks {
  static std::uint64_t equal(const Byte* p, Byte wanted) {
    const __m256i pattern = _mm256_set1_epi8(static_cast<char>(wanted));
    const __m256i low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), pattern);
    const __m256i high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), pattern);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
  }
  class Seen {
   public:
    void look(const Byte* p, Byte wanted) {
      const __m256i pattern = _mm256_set1_epi8(static_cast<char>(wanted));
      seen_ = _mm256_or_si256(seen_, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), pattern));
      seen_ = _mm256_or_si256(seen_,
                              _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), pattern));
    }
    bool any() const { return !_mm256_testz_si256(seen_, seen_); }

   private:
    __m256i seen_ = _mm256_setzero_si256();
  };
};

}  // namespace

Marks markLinesAvx2(const MarkRequest& request) { return markWith<Avx2Blocks>(request); }

}  // namespace lines
