// SPDX-License-Identifier: MIT
#include "frame/keyboard.h"

#include <cstring>

#include "frame/numbers.h"

namespace frame {
namespace {

using platform::carriageReturn;
using platform::lineFeed;
constexpr Byte backspace = 8, ctrlA = 1, ctrlD = 4, ctrlF = 6, ctrlS = 19, escape = 27;
constexpr std::size_t tokenLimit = 32;

}  // namespace

Outcome<Byte> Keyboard::readKey(CheckSite site) {
  Byte key = 0;
  if (pendingScanCode_ != 0) {
    key = pendingScanCode_;
    pendingScanCode_ = 0;
  } else {
    const platform::Key got = TRY(lines::check(keys_.next(), site));
    key = got.kind == platform::Key::Kind::extended ? 0 : got.code;
    if (got.kind == platform::Key::Kind::extended) pendingScanCode_ = got.code;
  }
  TRY(Console::breakTest());
  return key;
}

Outcome<Byte> Keyboard::readLineKey(CheckSite site) {
  const Byte key = TRY(readKey(site));
  if (key == 0) pendingScanCode_ = 0;  // the scan code of an extended key is dropped
  return key;
}

Outcome<void> Keyboard::append(Byte byte) {
  if (length_ == lineLimit) return {};
  line_[length_++] = byte;
  return console_.echo(ByteView(&byte, 1));
}

Outcome<void> Keyboard::eraseLast() {
  --length_;
  static constexpr Byte erase[3] = {8, ' ', 8};
  return console_.echo(erase);
}

Outcome<void> Keyboard::typeLine(CheckSite site) {
  platform::KeyLineScope scope(keys_);
  length_ = 0;
  position_ = 0;
  for (;;) {
    const Byte key = TRY(readLineKey(site));
    switch (key) {
      case backspace:
      case ctrlS:
        if (length_ > 0) TRY(eraseLast());
        break;
      case escape:
      case ctrlA:
        while (length_ > 0) TRY(eraseLast());
        break;
      case ctrlD:
      case ctrlF:
        // Takes over bytes of the line typed before, at the same position.
        do {
          if (length_ >= previousLength_ || previous_[length_] < 32) break;
          TRY(append(previous_[length_]));
        } while (key == ctrlF);
        break;
      case carriageReturn:
      case lineFeed: {
        std::memcpy(previous_, line_, length_);
        previousLength_ = length_;
        TRY(console_.echoLineEnd());
        line_[length_++] = carriageReturn;
        line_[length_++] = lineFeed;
        return {};
      }
      default:
        if (key >= 32) TRY(append(key));  // other control keys and extended keys are ignored
        break;
    }
  }
}

Outcome<Byte> Keyboard::peek(CheckSite site) {
  if (position_ == length_) TRY(typeLine(site));
  return line_[position_];
}

Outcome<void> Keyboard::skipLine(CheckSite site) {
  // Every typed line ends with CR LF, so this never asks for a new line.
  for (;;) {
    const Byte byte = TRY(peek(site));
    consume();
    if (byte == carriageReturn) {
      if (position_ < length_ && line_[position_] == lineFeed) consume();
      return {};
    }
  }
}

Outcome<std::optional<std::int32_t>> Keyboard::readNumber(CheckSite site) {
  while (TRY(peek(site)) <= 32) consume();
  Byte token[tokenLimit];
  std::size_t tokenLength = 0;
  for (Byte byte = TRY(peek(site)); byte > 32; byte = TRY(peek(site))) {
    consume();
    if (tokenLength < tokenLimit) token[tokenLength++] = byte;
  }
  const ParsedInteger parsed = parseNumberBody(ByteView(token, tokenLength));
  if (parsed.errorPosition != 0) return std::optional<std::int32_t>();
  TRY(skipLine(site));
  return std::optional(parsed.value);
}

}  // namespace frame
