// SPDX-License-Identifier: MIT
#include "frame/keyboard.h"

#include <cstring>

#include "frame/io_status.h"
#include "frame/numbers.h"
#include "platform/error_codes.h"

namespace frame {
namespace {

constexpr Byte backspace = 8, ctrlA = 1, ctrlD = 4, ctrlF = 6, ctrlS = 19, escape = 27;
constexpr Byte carriageReturn = 13, lineFeed = 10;
constexpr StatusCode notANumber = 106;
constexpr std::size_t tokenLimit = 32;

}  // namespace

Byte Keyboard::readKey(CheckSite site) {
  Byte key = 0;
  // An extended key takes two calls: with scan code 59 the first gives 0 and the second gives 59
  // without waiting.
  if (pendingScanCode_ != 0) {
    key = pendingScanCode_;
    pendingScanCode_ = 0;
  } else {
    const platform::KeyEvent event = keys_.next();
    switch (event.kind) {
      case platform::KeyEvent::Kind::ended: errorStop(platform::code::keyboardEnded, site);
      case platform::KeyEvent::Kind::extended:
        key = 0;
        pendingScanCode_ = event.code;
        break;
      // The code of an interrupted wait reaches the caller only if the break test below finds no
      // request and returns.
      case platform::KeyEvent::Kind::interrupted:
      case platform::KeyEvent::Kind::character: key = event.code; break;
    }
  }
  console_.breakTest();
  return key;
}

Byte Keyboard::readLineKey() {
  const Byte key = readKey();
  if (key == 0) pendingScanCode_ = 0;  // the scan code of an extended key is dropped
  return key;
}

void Keyboard::append(Byte byte) {
  // A full line drops the byte without echo; the two places left in line_ are for the CR LF.
  if (length_ == lineLimit) return;
  line_[length_++] = byte;
  console_.echo(ByteView(&byte, 1));
}

void Keyboard::eraseLast() {
  // Callers check that length_ is above 0, as it would wrap round otherwise.
  --length_;
  static constexpr Byte erase[3] = {8, ' ', 8};
  console_.echo(erase);
}

void Keyboard::typeLine() {
  platform::KeyLineScope scope(keys_);
  length_ = 0;
  position_ = 0;
  for (;;) {
    const Byte key = readLineKey();
    switch (key) {
      case backspace:
      case ctrlS:
        if (length_ > 0) eraseLast();
        break;
      case escape:
      case ctrlA:
        while (length_ > 0) eraseLast();
        break;
      case ctrlD:
      case ctrlF:
        // Takes over bytes of the line typed before, at the same position.
        do {
          // This break leaves only the inner loop. With 1250 typed before and 13 typed now, Ctrl-D
          // adds 5 and Ctrl-F adds 50. previousLength_ never passes lineLimit, so the loop ends
          // even on a full line.
          if (length_ >= previousLength_ || previous_[length_] < 32) break;
          append(previous_[length_]);
        } while (key == ctrlF);
        break;
      case carriageReturn:
      case lineFeed: {
        // Saved before the CR LF goes in, so that previous_ holds the text alone, at most 126
        // bytes.
        std::memcpy(previous_, line_, length_);
        previousLength_ = length_;
        console_.echoLineEnd();
        line_[length_++] = carriageReturn;
        line_[length_++] = lineFeed;
        return;
      }
      default:
        if (key >= 32) append(key);  // other control keys and extended keys are ignored
        break;
    }
  }
}

Byte Keyboard::peek() {
  if (position_ == length_) typeLine();
  return line_[position_];
}

void Keyboard::skipLine() {
  if (statusPending()) return;
  // Every typed line ends with CR LF, so this never asks for a new line.
  for (;;) {
    const Byte byte = peek();
    consume();
    if (byte == carriageReturn) {
      // Looks at line_ directly, because peek would ask for a new line once this one is used up.
      if (position_ < length_ && line_[position_] == lineFeed) consume();
      return;
    }
  }
}

// The blanks skipped first include CR LF, so an empty line makes peek ask for another; the CR also
// ends the token within its line.
std::int32_t Keyboard::readNumber() {
  if (statusPending()) return 0;
  while (peek() <= 32) consume();
  Byte token[tokenLimit];
  std::size_t tokenLength = 0;
  for (Byte byte = peek(); byte > 32; byte = peek()) {
    consume();
    if (tokenLength < tokenLimit) token[tokenLength++] = byte;
  }
  const ParsedInteger parsed = parseNumberBody(ByteView(token, tokenLength));
  if (parsed.errorPosition != 0) {
    // The rest of the line stays unread, and skipLine does nothing until ioResult clears the
    // status.
    storeStatus(notANumber);
    return 0;
  }
  skipLine();
  return parsed.value;
}

}  // namespace frame
