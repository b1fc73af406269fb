// SPDX-License-Identifier: MIT
#include "platform/key_sequences.h"

#include <array>

namespace platform {
namespace {

// The scan codes one key gives alone and with Shift, Ctrl or Alt held.
struct ScanCodes {
  // The tables below fill these by position, so the order must stay.
  Byte plain, shift, ctrl, alt;
};

// Shift alone leaves the code of these keys unchanged; only Ctrl and Alt give others.
constexpr ScanCodes home{71, 71, 119, 151}, up{72, 72, 141, 152}, pageUp{73, 73, 132, 153},
    left{75, 75, 115, 155}, right{77, 77, 116, 157}, end{79, 79, 117, 159}, down{80, 80, 145, 160},
    pageDown{81, 81, 118, 161}, insert{82, 82, 146, 162}, del{83, 83, 147, 163};

// F1 to F10 lie in four unbroken rows, so an offset is enough: F3 has n = 2 and gives 61, 86, 96
// and 106. F11 and F12 lie outside those rows. The number must be from 1 to 12, which the callers
// see to.
constexpr ScanCodes functionKey(int number) {
  if (number == 11) return {133, 135, 137, 139};
  if (number == 12) return {134, 136, 138, 140};
  const auto n = static_cast<Byte>(number - 1);
  return {static_cast<Byte>(59 + n), static_cast<Byte>(84 + n), static_cast<Byte>(94 + n),
          static_cast<Byte>(104 + n)};
}

// One code can tell only one modifier, so Alt wins over Ctrl and Ctrl over Shift: Ctrl-Shift-Left
// gives 115, as Ctrl-Left does.
Byte withModifiers(const ScanCodes& key, bool shift, bool ctrl, bool alt) {
  if (alt) return key.alt;
  if (ctrl) return key.ctrl;
  if (shift) return key.shift;
  return key.plain;
}

Byte withModifier(const ScanCodes& key, int modifier) {
  // The parameter is one more than the sum of the held keys: 5 leaves 4, which is Ctrl. An absent
  // one (0) must not become -1, whose bits would read as every modifier held.
  const int held = modifier > 1 ? modifier - 1 : 0;
  return withModifiers(key, held & 1, held & 4, held & 2);
}

// The keys of the letters and the final bytes that xterm shares between
// its CSI and SS3 forms.
std::optional<ScanCodes> keyOfFinal(Byte final) {
  switch (final) {
    case 'A': return up;
    case 'B': return down;
    case 'C': return right;
    case 'D': return left;
    case 'H': return home;
    case 'F': return end;
    case 'P': return functionKey(1);
    case 'Q': return functionKey(2);
    case 'R': return functionKey(3);
    case 'S': return functionKey(4);
    default: return std::nullopt;
  }
}

// The keys of ESC [ number ~.
std::optional<ScanCodes> keyOfNumber(int number) {
  switch (number) {
    case 1: case 7: return home;
    case 2: return insert;
    case 3: return del;
    case 4: case 8: return end;
    case 5: return pageUp;
    case 6: return pageDown;
    // The numbering skips 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is
    // F6, 21 is F10 and 23 is F11.
    case 11: case 12: case 13: case 14: case 15: return functionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return functionKey(number - 11);
    case 23: case 24: return functionKey(number - 12);
    default: return std::nullopt;
  }
}

constexpr std::array<Byte, 26> altLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

std::optional<Byte> scanCodeOfCsi(Byte final, int firstParameter, int modifier) {
  // Only this form names its key by the first parameter; in the others the final byte does, and
  // the first parameter is ignored.
  if (final == '~') {
    const auto key = keyOfNumber(firstParameter);
    if (!key) return std::nullopt;
    return withModifier(*key, modifier);
  }
  if (final == 'Z') return Byte{15};  // Shift-Tab
  const auto key = keyOfFinal(final);
  if (!key) return std::nullopt;
  return withModifier(*key, modifier);
}

std::optional<Byte> scanCodeOfSs3(Byte final, int modifier) {
  const auto key = keyOfFinal(final);
  if (!key) return std::nullopt;
  return withModifier(*key, modifier);
}

std::optional<Byte> scanCodeOfLinuxFunctionKey(Byte letter) {
  if (letter < 'A' || letter > 'E') return std::nullopt;
  // 'A' gives F1 (59) and 'E' gives F5 (63).
  return functionKey(letter - 'A' + 1).plain;
}

std::optional<Byte> scanCodeOfPcKey(Byte plainScanCode, bool shift, bool ctrl, bool alt) {
  constexpr ScanCodes cursorKeys[] = {home, up, pageUp, left, right, end, down, pageDown, insert, del};
  // The plain code serves as the search key, since it differs for each of the ten keys.
  for (const ScanCodes& key : cursorKeys)
    if (key.plain == plainScanCode) return withModifiers(key, shift, ctrl, alt);
  if (plainScanCode >= 59 && plainScanCode <= 68) return withModifiers(functionKey(plainScanCode - 58), shift, ctrl, alt);
  // Here F11 and F12 arrive as 87 and 88, but leave with the codes of functionKey(): 87 without a
  // modifier becomes 133.
  if (plainScanCode == 87 || plainScanCode == 88) return withModifiers(functionKey(plainScanCode - 76), shift, ctrl, alt);
  return std::nullopt;
}

std::optional<Byte> scanCodeOfAlt(Byte key) {
  // Both cases of a letter give the same code, as they are one key: 'a' and 'A' give 30.
  if (key >= 'a' && key <= 'z') return altLetters[key - 'a'];
  if (key >= 'A' && key <= 'Z') return altLetters[key - 'A'];
  // '1' gives 120 and '9' gives 128. Zero follows at 129, because its key stands after the 9.
  if (key >= '1' && key <= '9') return static_cast<Byte>(120 + (key - '1'));
  if (key == '0') return Byte{129};
  return std::nullopt;
}

}  // namespace platform
