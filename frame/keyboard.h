// SPDX-License-Identifier: MIT
// Keyboard input for the tools' settings: single keys without echo, and
// numbers typed on an edited console line. Every key read ends with the
// break test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "frame/console.h"
#include "lines/stop.h"
#include "platform/keyboard.h"

namespace frame {

using lines::CheckSite;

class Keyboard {
 public:
  static constexpr std::size_t lineLimit = 126;

  Keyboard(platform::KeySource& keys, Console& console) : keys_(keys), console_(console) {}

  // Waits for one key, no echo. An extended key gives 0, and its scan
  // code at the next call. A keyboard that has ended stops the run (Code::keyboardEnded),
  // checked at the site.
  Outcome<Byte> readKey(CheckSite site = {});
  // Reads one number from the typed line, then discards the rest of the
  // line; nothing when the text is not a number, and the rest of its line
  // then stays unread.
  Outcome<std::optional<std::int32_t>> readNumber(CheckSite site = {});
  // Discards the rest of the typed line and its line end.
  Outcome<void> skipLine(CheckSite site = {});

 private:
  // The next byte of the typed line; a new line is typed when it is used up.
  Outcome<Byte> peek(CheckSite site);
  void consume() { ++position_; }
  Outcome<void> typeLine(CheckSite site);
  // A key of the typed line: extended keys are a single 0.
  Outcome<Byte> readLineKey(CheckSite site);
  Outcome<void> append(Byte byte);
  Outcome<void> eraseLast();

  platform::KeySource& keys_;
  Console& console_;
  Byte pendingScanCode_ = 0;

  // The typed line with its CR LF, consumed byte by byte as a file is.
  Byte line_[lineLimit + 2];
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  // The line typed before, for Ctrl-D and Ctrl-F.
  Byte previous_[lineLimit];
  std::size_t previousLength_ = 0;
};

}  // namespace frame
