// SPDX-License-Identifier: MIT
// The screen of a Windows host takes the code page 866 bytes as they are:
// a console gets them as UTF-16 when they are written, and redirected they
// stay code page 866. The keyboard gives code page 866 too.
#include "platform/screen_charset.h"

namespace platform {

const ScreenCharset& ScreenCharset::ofLocale() {
  static const ScreenCharset charset;
  return charset;
}

ScreenCharset::ScreenCharset() {
  for (std::size_t i = 0; i < 128; ++i) {
    const auto byte = static_cast<Byte>(0x80 + i);
    upperHalf_[i] = {1, {static_cast<char>(byte)}};
    typedUpperHalf_[i] = byte;
  }
}

}  // namespace platform
