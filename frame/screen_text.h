// SPDX-License-Identifier: MIT
// Text for the screen, gathered in the screen's character set and handed
// over in one write: the tools' code page 866 texts are converted, text
// from the host (a file name from the command line) is shown as given but
// for its control characters, each of which becomes "?".
#pragma once

#include <cstddef>

#include "platform/bytes.h"
#include "platform/screen_charset.h"

namespace frame {

class ScreenText {
 public:
  // Where the gathered bytes go.
  using Sink = void (*)(const char* bytes, std::size_t count, void* context);
  ScreenText(Sink sink, void* context) : sink_(sink), context_(context) {}
  ScreenText(const ScreenText&) = delete;
  ScreenText& operator=(const ScreenText&) = delete;
  ~ScreenText() { handOver(); }

  ScreenText& cp866(platform::ByteView text);
  ScreenText& host(platform::ByteView text);
  // Screen lines end with LF; a terminal puts the CR before it.
  ScreenText& lineEnd();

 private:
  void makeRoom(std::size_t bytes) {
    if (used_ + bytes > sizeof buffer_) handOver();
  }
  void handOver();

  Sink sink_;
  void* context_;
  const platform::ScreenCharset& charset_ = platform::ScreenCharset::ofLocale();
  char buffer_[4096];
  std::size_t used_ = 0;
};

}  // namespace frame
