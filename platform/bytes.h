// SPDX-License-Identifier: MIT
// Byte strings as the tools see them: code page 866 text or host text,
// never translated by the line files; and the few bytes that mean
// something to the tools, each named once here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

using Byte = unsigned char;
using ByteView = std::span<const Byte>;

inline constexpr Byte lineFeed = 10;
inline constexpr Byte carriageReturn = 13;
inline constexpr Byte ctrlZ = 26;  // ends the data of a DOS text
inline constexpr Byte space = 32;  // the one blank of the tools' rules

}  // namespace platform
