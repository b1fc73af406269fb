// SPDX-License-Identifier: MIT
// The character set of the screen and the keyboard: the locale's (LC_ALL,
// LC_CTYPE, LANG). The tools' texts are code page 866; each of its upper
// 128 characters is converted once, with iconv(3), to the locale's form,
// transliterated where the locale's set lacks it ("?" where nothing fits).
// UTF-8 and code page 866 itself need no iconv.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace platform {

class ScreenCharset {
 public:
  static constexpr std::size_t maxCharacterBytes = 8;

  // The charset of this run's locale, made on first use.
  static const ScreenCharset& ofLocale();

  // Appends the screen's form of a code page 866 byte; gives the new end.
  char* append(char* out, Byte byte) const {
    if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
      return out;
    }
    const Character& c = upperHalf_[byte - 0x80u];
    for (std::uint8_t i = 0; i < c.length; ++i) *out++ = c.bytes[i];
    return out;
  }

  bool isUtf8() const { return utf8_; }
  // True when the bytes 0x80 to 0x9F are the C1 controls of the screen's
  // one-byte set (ASCII, ISO-8859-x: 0x9B is CSI to an 8-bit terminal),
  // not its letters (KOI8-R, CP1251, CP866).
  bool hasC1Controls() const { return c1Controls_; }
  // The code page 866 byte of a byte typed in a one-byte locale character
  // set (such as KOI8-R); -1 when code page 866 has no such character.
  int cp866OfTypedByte(Byte byte) const { return byte < 0x80 ? byte : typedUpperHalf_[byte - 0x80u]; }

 private:
  struct Character {
    std::uint8_t length;
    char bytes[maxCharacterBytes];
  };
  ScreenCharset();

  bool utf8_ = false;
  bool c1Controls_ = false;
  Character upperHalf_[128]{};
  int typedUpperHalf_[128]{};
};

}  // namespace platform
