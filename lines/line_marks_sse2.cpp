// SPDX-License-Identifier: MIT
// The scan of line_marks.h with the vector instructions every x86-64
// processor has (SSE2), or with plain loops elsewhere.
#include "lines/line_marks_blocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lines {
namespace {

struct BaselineBlocks {
  static std::uint64_t equal(const Byte* p, Byte wanted) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(wanted));
    for (int at = 0; at < 64; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern))))
              << at;
    }
#else
    for (int i = 0; i < 64; ++i) mask |= std::uint64_t{p[i] == wanted} << i;
#endif
    return mask;
  }
#if defined(__SSE2__)
  class Seen {
   public:
    void look(const Byte* p, Byte wanted) {
      const __m128i pattern = _mm_set1_epi8(static_cast<char>(wanted));
      for (int at = 0; at < 64; at += 16)
        seen_ = _mm_or_si128(seen_, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), pattern));
    }
    bool any() const { return _mm_movemask_epi8(seen_) != 0; }

   private:
    __m128i seen_ = _mm_setzero_si128();
  };
#else
  class Seen {
   public:
    void look(const Byte* p, Byte wanted) { seen_ |= equal(p, wanted); }
    bool any() const { return seen_ != 0; }

   private:
    std::uint64_t seen_ = 0;
  };
#endif
};

}  // namespace

Marks markLinesBaseline(const MarkRequest& request) { return markWith<BaselineBlocks>(request); }

}  // namespace lines
