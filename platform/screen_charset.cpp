// SPDX-License-Identifier: MIT
#include "platform/screen_charset.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

#include "platform/cp866.h"

namespace platform {
namespace {

bool namesCodePage866(const char* codeset) {
  return std::strcmp(codeset, "CP866") == 0 || std::strcmp(codeset, "IBM866") == 0;
}

// ASCII (the C locale's "ANSI_X3.4-1968") and the ISO-8859 sets leave
// 0x80 to 0x9F to the C1 controls.
bool leavesC1ToControls(const char* codeset) {
  return std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0 ||
         std::strcmp(codeset, "US-ASCII") == 0 || std::strncmp(codeset, "ISO-8859-", 9) == 0 ||
         std::strncmp(codeset, "ISO8859-", 8) == 0;
}

// One conversion with iconv; false when it fails or does not fit.
bool convertOne(iconv_t converter, const void* in, std::size_t inBytes, char* out, std::size_t& outBytes) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  char* from = static_cast<char*>(const_cast<void*>(in));
  char* to = out;
  std::size_t outLeft = outBytes;
  if (iconv(converter, &from, &inBytes, &to, &outLeft) == static_cast<std::size_t>(-1) || inBytes != 0) return false;
  // Flushes what a stateful character set still owes, such as the return to its initial shift
  // state, so that each stored character can be appended after any other.
  if (iconv(converter, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1)) return false;
  // On entry outBytes is the room in out, from here on the bytes used.
  outBytes = static_cast<std::size_t>(to - out);
  return outBytes > 0;
}

}  // namespace

const ScreenCharset& ScreenCharset::ofLocale() {
  static const ScreenCharset charset;
  return charset;
}

ScreenCharset::ScreenCharset() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = std::strcmp(codeset, "UTF-8") == 0;
  c1Controls_ = leavesC1ToControls(codeset);
  const bool native = namesCodePage866(codeset);
  for (std::size_t i = 0; i < 128; ++i) {
    const auto byte = static_cast<Byte>(0x80 + i);
    Character& c = upperHalf_[i];
    if (utf8_) {
      c.length = static_cast<std::uint8_t>(cp866::appendUtf8(c.bytes, byte) - c.bytes);
    } else if (native) {
      c = {1, {static_cast<char>(byte)}};
    } else {
      c = {1, {'?'}};
    }
    typedUpperHalf_[i] = native ? byte : -1;
  }
  if (utf8_ || native) return;

  // Code points are handed to iconv as wide characters, a form the C
  // library knows without loading a conversion module.
  char transliterated[64];
  std::snprintf(transliterated, sizeof transliterated, "%s//TRANSLIT", codeset);
  const iconv_t toScreen = iconv_open(transliterated, "WCHAR_T");
  if (toScreen != reinterpret_cast<iconv_t>(-1)) {
    for (std::size_t i = 0; i < 128; ++i) {
      const wchar_t wide = static_cast<wchar_t>(cp866::toCodePoint(static_cast<std::uint8_t>(0x80 + i)));
      std::size_t length = maxCharacterBytes;
      char bytes[maxCharacterBytes];
      if (!convertOne(toScreen, &wide, sizeof wide, bytes, length)) continue;
      upperHalf_[i].length = static_cast<std::uint8_t>(length);
      std::memcpy(upperHalf_[i].bytes, bytes, length);
    }
    iconv_close(toScreen);
  }
  const iconv_t fromKeyboard = iconv_open("WCHAR_T", codeset);
  if (fromKeyboard != reinterpret_cast<iconv_t>(-1)) {
    for (std::size_t i = 0; i < 128; ++i) {
      const char typed = static_cast<char>(0x80 + i);
      wchar_t wide = 0;
      std::size_t length = sizeof wide;
      if (convertOne(fromKeyboard, &typed, 1, reinterpret_cast<char*>(&wide), length) && length == sizeof wide)
        typedUpperHalf_[i] = cp866::fromCodePoint(static_cast<char32_t>(wide));
    }
    iconv_close(fromKeyboard);
  }
}

}  // namespace platform
