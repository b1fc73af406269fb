// SPDX-License-Identifier: MIT
// What the processor offers beyond the instructions every x86-64 one has:
// asked once, before the first call of a part compiled for more.
#pragma once

namespace lines {

// AVX2 and popcnt, which the scan and the UTF-8 walk have versions for.
bool processorHasAvx2();

}  // namespace lines
