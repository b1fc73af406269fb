// SPDX-License-Identifier: MIT
// The escape sequences of xterm and VT terminals for the extended keys of a
// PC keyboard, and the PC scan code each one stands for.
#pragma once

#include <optional>

#include "platform/bytes.h"

namespace platform {

// A CSI sequence is ESC [ params final, an SS3 sequence ESC O final. The
// first parameter names the key of a "~" sequence; the second is xterm's
// modifier (1 + 1 for Shift, 2 for Alt, 4 for Ctrl). Absent parameters
// are 0.
std::optional<Byte> scanCodeOfCsi(Byte final, int firstParameter, int modifier);
std::optional<Byte> scanCodeOfSs3(Byte final, int modifier);
// The Linux console's ESC [ [ A to ESC [ [ E: F1 to F5.
std::optional<Byte> scanCodeOfLinuxFunctionKey(Byte letter);
// ESC followed by a letter or digit: that key with Alt held.
std::optional<Byte> scanCodeOfAlt(Byte key);
// A key without a character by its plain PC scan code (a function or
// cursor key, as a Windows console reports it), with the modifiers held.
std::optional<Byte> scanCodeOfPcKey(Byte plainScanCode, bool shift, bool ctrl, bool alt);

}  // namespace platform
