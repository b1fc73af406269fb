// SPDX-License-Identifier: MIT
// The tools' own texts (banners, messages, prompts) are written in the
// source as UTF-8 and stored in the program as code page 866 bytes: the
// conversion happens while compiling, and a character that code page 866
// lacks is a compile error.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/bytes.h"
#include "platform/cp866.h"

namespace frame {

using platform::Byte;
using platform::ByteView;

struct Cp866Text {
  static constexpr std::size_t capacity = 128;
  std::array<Byte, capacity> bytes{};
  std::size_t length = 0;

  constexpr ByteView view() const { return {bytes.data(), length}; }
};

// Not constant: a text that calls one of these cannot be made, and its
// program does not compile.
void characterWithoutACodePage866Byte();
void textTooLong();

consteval Cp866Text cp866(std::string_view utf8) {
  Cp866Text text;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i++]);
    char32_t codePoint = lead;
    int following = 0;
    if (lead >= 0xF0) {
      codePoint = lead & 0x07u;
      following = 3;
    } else if (lead >= 0xE0) {
      codePoint = lead & 0x0Fu;
      following = 2;
    } else if (lead >= 0xC0) {
      codePoint = lead & 0x1Fu;
      following = 1;
    }
    for (; following > 0; --following)
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3Fu);
    const int byte = platform::cp866::fromCodePoint(codePoint);
    if (byte < 0) characterWithoutACodePage866Byte();
    if (text.length == Cp866Text::capacity) textTooLong();
    text.bytes[text.length++] = static_cast<Byte>(byte);
  }
  return text;
}

}  // namespace frame
