// SPDX-License-Identifier: MIT
#include "frame/screen_text.h"

#include <algorithm>
#include <cstring>

namespace frame {

ScreenText& ScreenText::cp866(platform::ByteView text) {
  for (const platform::Byte byte : text) {
    makeRoom(platform::ScreenCharset::maxCharacterBytes);
    used_ = static_cast<std::size_t>(charset_.append(buffer_ + used_, byte) - buffer_);
  }
  return *this;
}

ScreenText& ScreenText::host(platform::ByteView text) {
  while (!text.empty()) {
    makeRoom(1);
    const std::size_t taken = std::min(text.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, text.data(), taken);
    used_ += taken;
    text = text.subspan(taken);
  }
  return *this;
}

ScreenText& ScreenText::lineEnd() {
  makeRoom(1);
  buffer_[used_++] = '\n';
  return *this;
}

void ScreenText::handOver() {
  if (used_ > 0) sink_(buffer_, used_, context_);
  used_ = 0;
}

}  // namespace frame
