// SPDX-License-Identifier: MIT
// Byte strings as the tools see them: code page 866 text or host text,
// never translated by the line files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

using Byte = unsigned char;
using ByteView = std::span<const Byte>;

}  // namespace platform
