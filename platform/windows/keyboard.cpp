// SPDX-License-Identifier: MIT
// The keyboard of a Windows host: the console's key events, or, without a
// console, standard input read one byte at a time.
#include "platform/keyboard.h"

#include <windows.h>

#include "platform/cp866.h"
#include "platform/key_sequences.h"
#include "platform/windows/handles.h"
#include "platform/windows/stream_worker.h"

namespace platform {
namespace {

KeyEvent character(Byte code) { return {KeyEvent::Kind::character, code}; }
KeyEvent extended(Byte scanCode) { return {KeyEvent::Kind::extended, scanCode}; }
constexpr KeyEvent ended{KeyEvent::Kind::ended, 0};
constexpr KeyEvent interrupted{KeyEvent::Kind::interrupted, 3};

// A key held down repeats; the repeats wait here for the next reads.
KeyEvent repeatedKey{};
WORD repeatsLeft = 0;

// The key a press gives as DOS gave it, or nothing for a key of no meaning
// there (Shift alone, a character outside code page 866).
bool keyOfPress(const KEY_EVENT_RECORD& press, KeyEvent& key) {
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

}  // namespace

Keyboard::Keyboard(TerminalSession& terminal)
    : terminal_(terminal),
      descriptor_(terminal.present() ? terminal.descriptor() : windows::fromHandle(GetStdHandle(STD_INPUT_HANDLE))),
      isTerminal_(terminal.present()) {}

void Keyboard::discardWaiting() {
  if (!isTerminal_) return;  // keys from a stream are data, not typed ahead
  repeatsLeft = 0;
  terminal_.discardTypedAhead();
}

KeyEvent Keyboard::next() {
  if (!isTerminal_) {
    if (standardInputRefused_ || ended_) return ended;
    const HANDLE input = windows::toHandle(descriptor_);
    Byte byte = 0;
    DWORD got = 0;
    if (GetFileType(input) == FILE_TYPE_PIPE) {
      const windows::StreamTransfer transfer = windows::readStream(input, &byte, 1);
      if (transfer.interrupted) return interrupted;
      got = transfer.error == 0 ? transfer.count : 0;
    } else if (!ReadFile(input, &byte, 1, &got, nullptr)) {
      got = 0;
    }
    if (got == 0) {
      ended_ = true;
      return ended;
    }
    return character(byte);
  }

  KeyLineScope scope(*this);  // key mode over this one read
  if (repeatsLeft > 0) {
    --repeatsLeft;
    return repeatedKey;
  }
  const HANDLE console = windows::toHandle(descriptor_);
  for (;;) {
    switch (waitForInput(descriptor_, -1)) {
      case WaitResult::interrupted: return interrupted;
      case WaitResult::failed: return ended;
      case WaitResult::timedOut:
      case WaitResult::ready: break;
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(console, &record, 1, &got)) return ended;
    if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    KeyEvent key{};
    if (!keyOfPress(record.Event.KeyEvent, key)) continue;
    const WORD repeats = record.Event.KeyEvent.wRepeatCount;
    if (repeats > 1) {
      repeatedKey = key;
      repeatsLeft = static_cast<WORD>(repeats - 1);
    }
    return key;
  }
}

}  // namespace platform
