// SPDX-License-Identifier: MIT
// Number texts: signed 32-bit integers, decimal or hexadecimal after "$",
// as given on the command line or typed at a prompt.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace frame {

using platform::Byte;
using platform::ByteView;

struct ParsedInteger {
  std::int32_t value;
  // 0 on success; else the position (from 1) of the byte at which the
  // text failed, or its length + 1 where nothing was left.
  std::uint16_t errorPosition;
};

// Reads the whole text as one integer; leading blanks (byte 32) are
// skipped, nothing else is allowed around the number.
ParsedInteger parseInteger(ByteView text);

// The number itself, from its optional sign on: what is left of a text
// once its leading blanks are skipped, and what a typed token holds.
ParsedInteger parseNumberBody(ByteView text);

// a to z become A to Z; every other byte stays as it is.
constexpr Byte upperCase(Byte byte) { return byte >= 'a' && byte <= 'z' ? static_cast<Byte>(byte - 32) : byte; }

// The low 8 bits of a number, as the tools keep their settings.
constexpr std::uint8_t lowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace frame
