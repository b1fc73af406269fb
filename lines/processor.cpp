// SPDX-License-Identifier: MIT
#include "lines/processor.h"

namespace lines {

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(_M_X64)
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
#else
  return false;
#endif
}

}  // namespace lines
