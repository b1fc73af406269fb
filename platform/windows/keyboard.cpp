// SPDX-License-Identifier: MIT
// The keyboard of a Windows host: the console's key events, or, without a
// console, standard input read one byte at a time.
#include "platform/keyboard.h"

#include <windows.h>

#include "platform/cp866.h"
#include "platform/host_keyboard.h"
#include "platform/key_sequences.h"
#include "platform/signals.h"
#include "platform/windows/handles.h"
#include "platform/windows/stream_worker.h"

namespace platform {
namespace {

Key character(Byte code) { return {Key::Kind::character, code}; }
Key extended(Byte scanCode) { return {Key::Kind::extended, scanCode}; }

// The key a press gives as DOS gave it, or nothing for a key of no meaning
// there (Shift alone, a character outside code page 866).
bool keyOfPress(const KEY_EVENT_RECORD& press, Key& key) {
  const DWORD state = press.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const wchar_t typed = press.uChar.UnicodeChar;
  const auto scanCode = static_cast<Byte>(press.wVirtualScanCode);
  if (typed == L'\t' && shift) {
    key = extended(15);
    return true;
  }
  // Alt with a letter or digit is that key's scan code; AltGr (Ctrl and
  // Alt) gives a character.
  if (alt && !ctrl && press.wVirtualKeyCode < 0x80) {
    if (const auto altCode = scanCodeOfAlt(static_cast<Byte>(press.wVirtualKeyCode))) {
      key = extended(*altCode);
      return true;
    }
  }
  if (typed != 0) {
    const int byte = cp866::fromCodePoint(static_cast<char32_t>(typed));
    if (byte < 0) return false;
    key = character(static_cast<Byte>(byte));
    return true;
  }
  if (const auto pcCode = scanCodeOfPcKey(scanCode, shift, ctrl, alt)) {
    key = extended(*pcCode);
    return true;
  }
  return false;
}

// The key presses of the console, read as input events; or the bytes of
// standard input.
class ConsoleKeyboard final : public HostKeyboard {
 public:
  using HostKeyboard::HostKeyboard;
  Result<Key> next() override;
  void discardWaiting() override;

 private:
  Result<Key> nextOfStandardInput();

  // A key held down repeats; the repeats wait here for the next reads.
  Key repeatedKey_{};
  WORD repeatsLeft_ = 0;
};

}  // namespace

HostKeyboard::HostKeyboard(TerminalSession& terminal)
    : terminal_(terminal),
      descriptor_(terminal.present() ? terminal.descriptor() : windows::fromHandle(GetStdHandle(STD_INPUT_HANDLE))),
      isTerminal_(terminal.present()) {}

KeySource& hostKeyboard(TerminalSession& terminal) {
  static ConsoleKeyboard keyboard(terminal);
  return keyboard;
}

void ConsoleKeyboard::discardWaiting() {
  if (!isTerminal_) return;  // keys from a stream are data, not typed ahead
  repeatsLeft_ = 0;
  terminal_.discardTypedAhead();
}

Result<Key> ConsoleKeyboard::nextOfStandardInput() {
  if (standardInputRefused_ || ended_) return Code::keyboardEnded;
  const HANDLE input = windows::toHandle(descriptor_);
  Byte byte = 0;
  DWORD got = 0;
  if (GetFileType(input) == FILE_TYPE_PIPE) {
    const windows::Transfer transfer = windows::readStream(input, &byte, 1);
    if (!transfer.ok() && transfer.failure().waitLeft) return Code::breakKey;
    got = transfer.ok() ? transfer.value() : 0;
  } else if (!ReadFile(input, &byte, 1, &got, nullptr)) {
    got = 0;
  }
  if (got == 0) {
    ended_ = true;
    return Code::keyboardEnded;
  }
  return character(byte);
}

Result<Key> ConsoleKeyboard::next() {
  if (!isTerminal_) return nextOfStandardInput();
  KeyLineScope scope(*this);  // key mode over this one read
  if (!terminalGranted_) return Code::keyboardEnded;
  if (repeatsLeft_ > 0) {
    --repeatsLeft_;
    return repeatedKey_;
  }
  const HANDLE console = windows::toHandle(descriptor_);
  for (;;) {
    const Result<bool> waited = waitForInput(descriptor_, -1);
    if (!waited.ok()) return waited.failure() == Code::breakKey ? Code::breakKey : Code::keyboardEnded;
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(console, &record, 1, &got)) return Code::keyboardEnded;
    if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    Key key{};
    if (!keyOfPress(record.Event.KeyEvent, key)) continue;
    const WORD repeats = record.Event.KeyEvent.wRepeatCount;
    if (repeats > 1) {
      repeatedKey_ = key;
      repeatsLeft_ = static_cast<WORD>(repeats - 1);
    }
    return key;
  }
}

}  // namespace platform
