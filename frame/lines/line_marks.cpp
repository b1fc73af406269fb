// SPDX-License-Identifier: MIT
#include "frame/lines/line_marks.h"

namespace frame {

#if defined(ZELTU_HAVE_AVX2_SCAN)
bool processorHasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"); }
#endif

bool markLines(const MarkRequest& request) {
#if defined(ZELTU_HAVE_AVX2_SCAN)
  // Chosen once, at the first call; later calls reuse the pointer. The AVX2 scan is taken only
  // when the processor has popcnt too.
  static const auto best = processorHasAvx2() ? markLinesAvx2 : markLinesBaseline;
  return best(request);
#else
  return markLinesBaseline(request);
#endif
}

}  // namespace frame
