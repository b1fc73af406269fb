// SPDX-License-Identifier: MIT
#include "frame/screen_text.h"

namespace frame {
namespace {

// U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
bool startsUtf8C1Control(platform::ByteView text, std::size_t at) {
  return text[at] == 0xC2 && at + 1 < text.size() && text[at + 1] >= 0x80 && text[at + 1] <= 0x9F;
}

}  // namespace

ScreenText& ScreenText::cp866(platform::ByteView text) {
  for (const platform::Byte byte : text) {
    makeRoom(platform::ScreenCharset::maxCharacterBytes);
    used_ = static_cast<std::size_t>(charset_.append(buffer_ + used_, byte) - buffer_);
  }
  return *this;
}

ScreenText& ScreenText::host(platform::ByteView text) {
  // A name from the command line may hold control characters that a
  // terminal would obey (ESC sequences, BEL, an 8-bit CSI): each is shown
  // as "?".
  for (std::size_t i = 0; i < text.size(); ++i) {
    makeRoom(1);
    const platform::Byte byte = text[i];
    char shown = static_cast<char>(byte);
    if (byte < 32 || byte == 127 || (byte >= 0x80 && byte <= 0x9F && charset_.hasC1Controls())) {
      shown = '?';
    } else if (charset_.isUtf8() && startsUtf8C1Control(text, i)) {
      shown = '?';
      ++i;
    }
    buffer_[used_++] = shown;
  }
  return *this;
}

ScreenText& ScreenText::lineEnd() {
  makeRoom(1);
  buffer_[used_++] = '\n';
  return *this;
}

void ScreenText::handOver() {
  if (used_ > 0 && handedOver_.ok()) handedOver_ = sink_(buffer_, used_, context_);
  used_ = 0;
}

Outcome<void> ScreenText::flush() {
  handOver();
  return handedOver_;
}

}  // namespace frame
