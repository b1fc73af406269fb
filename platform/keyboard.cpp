// SPDX-License-Identifier: MIT
#include "platform/keyboard.h"

#include <cerrno>
#include <optional>
#include <unistd.h>

#include "platform/cp866.h"
#include "platform/host_keyboard.h"
#include "platform/key_sequences.h"
#include "platform/screen_charset.h"
#include "platform/signals.h"

namespace platform {
namespace {

// How long the rest of an escape sequence or of a UTF-8 character may take
// to arrive; a lone ESC is the Esc key.
constexpr int sequenceWait = 50;

constexpr Byte escape = 27;

// How often a wait for a key looks whether the terminal is still in key
// mode: another tool on it may have put its settings back.
constexpr int keyModeLook = 100;

Key character(Byte code) { return {Key::Kind::character, code}; }
Key extended(Byte scanCode) { return {Key::Kind::extended, scanCode}; }

// The keys of a terminal, read in non-canonical mode and decoded from its
// escape sequences and the locale's character set; or the bytes of
// standard input.
class TerminalKeyboard final : public HostKeyboard {
 public:
  using HostKeyboard::HostKeyboard;
  Result<Key> next() override;
  void discardWaiting() override;

 private:
  enum class Read { byte, timedOut, interrupted, ended };
  Read readByte(Byte& into, int timeoutMilliseconds);
  void unreadByte() { --start_; }
  // The key of the bytes after ESC: none when they are a sequence of no
  // key this keyboard knows.
  Result<std::optional<Key>> afterEscape();
  std::optional<Key> controlSequence();
  std::optional<Key> singleShiftSequence();
  // A typed character in the locale's character set, as code page 866.
  bool decodeTyped(Byte lead, Byte& into);
  bool decodeUtf8(Byte lead, Byte& into);

  Byte buffer_[256];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

HostKeyboard::HostKeyboard(TerminalSession& terminal)
    : terminal_(terminal),
      descriptor_(terminal.present() ? terminal.descriptor() : STDIN_FILENO),
      isTerminal_(terminal.present()) {}

KeySource& hostKeyboard(TerminalSession& terminal) {
  static TerminalKeyboard keyboard(terminal);
  return keyboard;
}

void TerminalKeyboard::discardWaiting() {
  if (!isTerminal_) return;  // keys from a stream are data, not typed ahead
  start_ = end_ = 0;
  terminal_.discardTypedAhead();
}

TerminalKeyboard::Read TerminalKeyboard::readByte(Byte& into, int timeoutMilliseconds) {
  while (start_ == end_) {
    if (ended_) return Read::ended;
    const bool looksAtKeyMode = isTerminal_ && timeoutMilliseconds < 0;
    const Result<bool> ready = waitForInput(descriptor_, looksAtKeyMode ? keyModeLook : timeoutMilliseconds);
    if (!ready.ok() && ready.failure() == Code::breakKey) return Read::interrupted;
    if (!ready.ok()) {
      ended_ = true;
      return Read::ended;
    }
    if (!ready.value()) {
      if (timeoutMilliseconds >= 0) return Read::timedOut;
      if (looksAtKeyMode) terminal_.holdKeyMode();
      continue;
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

Result<Key> TerminalKeyboard::next() {
  if (!isTerminal_ && standardInputRefused_) return Code::keyboardEnded;
  KeyLineScope scope(*this);  // key mode over this one read
  if (isTerminal_ && !terminalGranted_) return Code::keyboardEnded;
  for (;;) {
    Byte byte = 0;
    switch (readByte(byte, -1)) {
      case Read::interrupted: return Code::breakKey;
      case Read::ended: return Code::keyboardEnded;
      case Read::timedOut:
      case Read::byte: break;
    }
    if (!isTerminal_) return character(byte);
    if (byte == escape) {
      if (const std::optional<Key> key = TRY(afterEscape())) return *key;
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

Result<std::optional<Key>> TerminalKeyboard::afterEscape() {
  Byte byte = 0;
  switch (readByte(byte, sequenceWait)) {
    case Read::interrupted: return Code::breakKey;
    case Read::timedOut:
    case Read::ended: return std::optional(character(escape));
    case Read::byte: break;
  }
  if (byte == '[') return controlSequence();
  if (byte == 'O') return singleShiftSequence();
  if (const auto scanCode = scanCodeOfAlt(byte)) return std::optional(extended(*scanCode));
  unreadByte();  // Esc, then this byte as a key of its own
  return std::optional(character(escape));
}

std::optional<Key> TerminalKeyboard::controlSequence() {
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
      if (index < 2 && parameters[index] < 1000) parameters[index] = parameters[index] * 10 + (byte - '0');
    } else if (byte == ';') {
      ++index;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      if (const auto scanCode = scanCodeOfCsi(byte, parameters[0], parameters[1])) return extended(*scanCode);
      break;
    } else if (byte < 0x20 || byte > 0x3F) {
      break;  // not a sequence after all; what was read of it is dropped
    }
  }
  return std::nullopt;
}

std::optional<Key> TerminalKeyboard::singleShiftSequence() {
  int modifier = 0;
  for (;;) {
    Byte byte = 0;
    if (readByte(byte, sequenceWait) != Read::byte) break;
    if (byte >= '0' && byte <= '9') {
      modifier = modifier * 10 + (byte - '0');
      if (modifier > 99) break;
      continue;
    }
    if (const auto scanCode = scanCodeOfSs3(byte, modifier)) return extended(*scanCode);
    break;
  }
  return std::nullopt;
}

bool TerminalKeyboard::decodeTyped(Byte lead, Byte& into) {
  const ScreenCharset& charset = ScreenCharset::ofLocale();
  if (charset.isUtf8()) return decodeUtf8(lead, into);
  const int mapped = charset.cp866OfTypedByte(lead);
  if (mapped < 0) return false;
  into = static_cast<Byte>(mapped);
  return true;
}

bool TerminalKeyboard::decodeUtf8(Byte lead, Byte& into) {
  int following;
  char32_t codePoint;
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
      unreadByte();
      return false;
    }
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  const int mapped = cp866::fromCodePoint(codePoint);
  if (mapped < 0) return false;
  into = static_cast<Byte>(mapped);
  return true;
}

}  // namespace platform
