// SPDX-License-Identifier: MIT
#include "lines/line_marks.h"

#include "lines/processor.h"

namespace lines {

Marks markLines(const MarkRequest& request) {
#if defined(ZELTU_HAVE_AVX2_SCAN)
  static const auto best = processorHasAvx2() ? markLinesAvx2 : markLinesBaseline;
  return best(request);
#else
  return markLinesBaseline(request);
#endif
}

}  // namespace lines
