// SPDX-License-Identifier: MIT
#include "frame/run_scan.h"

namespace frame {

#if defined(ZELTU_HAVE_AVX2_SCAN)
bool processorHasAvx2() { return __builtin_cpu_supports("avx2"); }
#endif

ScanResult scanRun(const ScanRequest& request) {
#if defined(ZELTU_HAVE_AVX2_SCAN)
  // The processor is asked once, on the first call; the static keeps the chosen function for all
  // later calls.
  static const auto best = processorHasAvx2() ? scanRunAvx2 : scanRunBaseline;
  return best(request);
#else
  return scanRunBaseline(request);
#endif
}

}  // namespace frame
