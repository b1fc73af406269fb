// SPDX-License-Identifier: MIT
// Text for the screen, gathered in the screen's character set and handed
// over in as few writes as it takes (one for a line of the usual length):
// the tools' code page 866 texts are converted, text from the host (a file
// name from the command line) is shown as given but for its control
// characters, each of which becomes "?". Nothing is handed over after the
// first hand-over that failed; flush gives that failure.
#pragma once

#include <cstddef>

#include "lines/stop.h"
#include "platform/bytes.h"
#include "platform/screen_charset.h"

namespace frame {

using lines::Outcome;

class ScreenText {
 public:
  // Where the gathered bytes go.
  using Sink = Outcome<void> (*)(const char* bytes, std::size_t count, void* context);
  ScreenText(Sink sink, void* context) : sink_(sink), context_(context) {}
  ScreenText(const ScreenText&) = delete;
  ScreenText& operator=(const ScreenText&) = delete;

  ScreenText& cp866(platform::ByteView text);
  ScreenText& host(platform::ByteView text);
  // Screen lines end with LF; a terminal puts the CR before it.
  ScreenText& lineEnd();
  // Hands over what is gathered; gives the first failure of the sink.
  Outcome<void> flush();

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
  Outcome<void> handedOver_;
};

}  // namespace frame
