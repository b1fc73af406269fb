// SPDX-License-Identifier: MIT
#include "platform/keyboard.h"

#include <cerrno>
#include <unistd.h>

#include "platform/cp866.h"
#include "platform/key_sequences.h"
#include "platform/screen_charset.h"
#include "platform/signals.h"

namespace platform {
namespace {

// How long the rest of an escape sequence or of a UTF-8 character may take
// to arrive; a lone ESC is the Esc key.
constexpr int sequenceWait = 50;

constexpr Byte escape = 27;

KeyEvent character(Byte code) { return {KeyEvent::Kind::character, code}; }
KeyEvent extended(Byte scanCode) { return {KeyEvent::Kind::extended, scanCode}; }

}  // namespace

// The session is kept by reference and must outlive the keyboard. Whether keys come from a
// terminal is settled here once.
Keyboard::Keyboard(TerminalSession& terminal)
    : terminal_(terminal),
      descriptor_(terminal.present() ? terminal.descriptor() : STDIN_FILENO),
      isTerminal_(terminal.present()) {}

void Keyboard::discardWaiting() {
  if (!isTerminal_) return;  // keys from a stream are data, not typed ahead
  // Keys may wait in two places, in this buffer and in the terminal's own queue, and both are
  // emptied.
  start_ = end_ = 0;
  terminal_.discardTypedAhead();
}

// Serves the buffer first and waits only when it is empty. A negative timeout waits without limit.
// Once the input has ended or failed, ended_ makes later calls on an empty buffer say so without
// another read.
Keyboard::Read Keyboard::readByte(Byte& into, int timeoutMilliseconds) {
  while (start_ == end_) {
    if (ended_) return Read::ended;
    switch (waitForInput(descriptor_, timeoutMilliseconds)) {
      case WaitResult::interrupted: return Read::interrupted;
      case WaitResult::timedOut:
        if (timeoutMilliseconds >= 0) return Read::timedOut;
        continue;
      case WaitResult::failed: ended_ = true; return Read::ended;
      case WaitResult::ready: break;
    }
    const ssize_t got = ::read(descriptor_, buffer_, isTerminal_ ? sizeof buffer_ : 1);
    if (got > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = true;
    }
  }
  into = buffer_[start_++];
  return Read::byte;
}

KeyEvent Keyboard::next() {
  if (!isTerminal_ && standardInputRefused_) return {KeyEvent::Kind::ended, 0};
  KeyLineScope scope(*this);  // key mode over this one read
  // This test must come after the scope above, whose beginLine() sets the flag.
  if (isTerminal_ && !terminalGranted_) return {KeyEvent::Kind::ended, 0};
  for (;;) {
    Byte byte = 0;
    switch (readByte(byte, -1)) {
      case Read::interrupted: return {KeyEvent::Kind::interrupted, 3};
      case Read::ended: return {KeyEvent::Kind::ended, 0};
      case Read::timedOut:
      case Read::byte: break;
    }
    // Bytes of a stream are passed on as they are: no escape sequence, Backspace or character set
    // is interpreted.
    if (!isTerminal_) return character(byte);
    if (byte == escape) {
      bool recognised = false;
      const KeyEvent key = afterEscape(recognised);
      if (recognised) return key;
      // An unknown sequence such as ESC [ 99 ~ has been read to its end, so the wait for a real
      // key goes on without stray characters from it.
      continue;  // a sequence of no key this keyboard knows
    }
    if (byte == 127) return character(8);  // the Backspace key of most terminals
    if (byte >= 0x80) {
      Byte code = 0;
      if (decodeTyped(byte, code)) return character(code);
      continue;  // no character of code page 866
    }
    return character(byte);
  }
}

KeyEvent Keyboard::afterEscape(bool& recognised) {
  recognised = true;
  Byte byte = 0;
  switch (readByte(byte, sequenceWait)) {
    case Read::interrupted: return {KeyEvent::Kind::interrupted, 3};
    // If the input has ended, Esc is still delivered; the end is reported by the next read.
    case Read::timedOut:
    case Read::ended: return character(escape);
    case Read::byte: break;
  }
  // These two are tested before the Alt keys because they open longer sequences.
  if (byte == '[') return controlSequence(recognised);
  if (byte == 'O') return singleShiftSequence(recognised);
  if (const auto scanCode = scanCodeOfAlt(byte)) return extended(*scanCode);
  // The byte was just taken from the buffer and nothing has refilled it since, so stepping back
  // one place is valid. The same holds for the other unreadByte() call.
  unreadByte();  // Esc, then this byte as a key of its own
  return character(escape);
}

// ESC [ 1 ; 5 C collects the parameters 1 and 5, and the final C then gives Ctrl-Right, 116. A
// sequence that breaks off or names no key leaves recognised false, and next() reads on.
KeyEvent Keyboard::controlSequence(bool& recognised) {
  int parameters[2] = {0, 0};
  int index = 0;
  bool first = true;
  for (;;) {
    Byte byte = 0;
    if (readByte(byte, sequenceWait) != Read::byte) break;
    if (first && byte == '[') {  // the Linux console's function keys
      if (readByte(byte, sequenceWait) != Read::byte) break;
      if (const auto scanCode = scanCodeOfLinuxFunctionKey(byte)) return extended(*scanCode);
      break;
    }
    first = false;
    if (byte >= '0' && byte <= '9') {
      // The bound lets a number reach 9999 at most, so a long run of digits cannot overflow.
      // Parameters after the second are read but not stored.
      if (index < 2 && parameters[index] < 1000) parameters[index] = parameters[index] * 10 + (byte - '0');
    } else if (byte == ';') {
      ++index;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      if (const auto scanCode = scanCodeOfCsi(byte, parameters[0], parameters[1])) return extended(*scanCode);
      break;
    } else if (byte < 0x20 || byte > 0x3F) {
      // The other bytes from 0x20 to 0x3F, such as '?', belong to a sequence and are passed over.
      break;  // not a sequence after all; what was read of it is dropped
    }
  }
  recognised = false;
  return {};
}

// Some terminals put the modifier between the O and the final byte: ESC O 5 P is Ctrl-F1, 94.
KeyEvent Keyboard::singleShiftSequence(bool& recognised) {
  int modifier = 0;
  for (;;) {
    Byte byte = 0;
    if (readByte(byte, sequenceWait) != Read::byte) break;
    if (byte >= '0' && byte <= '9') {
      modifier = modifier * 10 + (byte - '0');
      // Gives up at three digits, which also keeps the number from overflowing.
      if (modifier > 99) break;
      continue;
    }
    if (const auto scanCode = scanCodeOfSs3(byte, modifier)) return extended(*scanCode);
    break;
  }
  recognised = false;
  return {};
}

bool Keyboard::decodeTyped(Byte lead, Byte& into) {
  const ScreenCharset& charset = ScreenCharset::ofLocale();
  if (charset.isUtf8()) return decodeUtf8(lead, into);
  // Outside UTF-8 one byte is one whole character, so nothing more is read; a negative result
  // means code page 866 lacks it.
  const int mapped = charset.cp866OfTypedByte(lead);
  if (mapped < 0) return false;
  into = static_cast<Byte>(mapped);
  return true;
}

bool Keyboard::decodeUtf8(Byte lead, Byte& into) {
  int following;
  char32_t codePoint;
  // The lead byte tells how many bytes follow and gives the top bits. 0xC0, 0xC1, those above 0xF4
  // and a stray continuation byte cannot begin a character and are dropped.
  if (lead >= 0xC2 && lead <= 0xDF) {
    following = 1;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    following = 2;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    following = 3;
    codePoint = lead & 0x07u;
  } else {
    return false;
  }
  while (following-- > 0) {
    Byte byte = 0;
    if (readByte(byte, sequenceWait) != Read::byte) return false;
    if ((byte & 0xC0) != 0x80) {
      // A byte that does not continue the character is a key of its own: after 0xC3 and 'a' the
      // broken lead is lost, but the 'a' is still read next.
      unreadByte();
      return false;
    }
    // Each byte adds six bits: 0xD0 0x96 starts as 0x10 and becomes 0x416, a Cyrillic letter.
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  const int mapped = cp866::fromCodePoint(codePoint);
  if (mapped < 0) return false;
  into = static_cast<Byte>(mapped);
  return true;
}

}  // namespace platform
