// SPDX-License-Identifier: MIT
// Keyboard input for the tools' settings: single keys without echo, and
// numbers typed on an edited console line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/console.h"
#include "frame/io_status.h"
#include "platform/keyboard.h"

namespace frame {

class Keyboard {
 public:
  static constexpr std::size_t lineLimit = 126;

  Keyboard(platform::KeySource& keys, Console& console) : keys_(keys), console_(console) {}

  // Waits for one key, no echo. An extended key gives 0, and its scan
  // code at the next call. A keyboard that has ended stops the run (162).
  Byte readKey(CheckSite site = {});
  // Reads one number from the typed line, then discards the rest of the
  // line; a text that is not a number stores 106 and gives 0.
  std::int32_t readNumber();
  // Discards the rest of the typed line and its line end.
  void skipLine();

 private:
  // The next byte of the typed line; a new line is typed when it is used up.
  Byte peek();
  void consume() { ++position_; }
  void typeLine();
  // A key of the typed line: extended keys are a single 0.
  Byte readLineKey();
  void append(Byte byte);
  void eraseLast();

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
