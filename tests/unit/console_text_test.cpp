// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "frame/cp866_text.h"
#include "platform/cp866.h"

namespace {

// Checks the code page 866 conversions: literals turned into stored bytes, bytes mapped to Unicode
// and back, and bytes written out as UTF-8. Expected bytes stand as hex escapes, so the tests do
// not lean on the conversion they check.
TEST(Cp866Text, ToolTextsAreStoredAsCodePage866) {
  constexpr frame::Cp866Text word = frame::cp866("Файл ");
  EXPECT_EQ(std::string(word.view().begin(), word.view().end()), "\x94\xa0\xa9\xab ");
  constexpr frame::Cp866Text box = frame::cp866("┌─│┘ёЁ№");
  EXPECT_EQ(std::string(box.view().begin(), box.view().end()), "\xda\xc4\xb3\xd9\xf1\xf0\xfc");
  // The lower-case letters lie in two ranges: п is 0xAF, but р, the next letter, is 0xE0.
  constexpr frame::Cp866Text letters = frame::cp866("АЯапря");
  EXPECT_EQ(std::string(letters.view().begin(), letters.view().end()), "\x80\x9f\xa0\xaf\xe0\xef");
}

TEST(Cp866Text, EveryByteHasItsOwnCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t codePoint = platform::cp866::toCodePoint(static_cast<std::uint8_t>(byte));
    // The way back also shows that no two bytes share a character.
    EXPECT_EQ(platform::cp866::fromCodePoint(codePoint), byte);
  }
  EXPECT_EQ(platform::cp866::fromCodePoint(U'ß'), -1);
}

TEST(Cp866Text, TheScreenGetsUtf8) {
  const struct {
    std::uint8_t byte;
    const char* utf8;
  } cases[] = {{'A', "A"}, {0x80, "А"}, {0xAF, "п"}, {0xE0, "р"}, {0xC4, "─"}, {0xFF, "\u00a0"}, {0xFC, "№"},
               // ░ ╡ ╢ ╣ ╞ ╨ █: shades and box drawing that no tool's text uses.
               {0xB0, "\u2591"}, {0xB5, "\u2561"}, {0xB6, "\u2562"}, {0xB9, "\u2563"}, {0xC6, "\u255e"},
               {0xD0, "\u2568"}, {0xDB, "\u2588"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    char out[4];
    char* end = platform::cp866::appendUtf8(out, c.byte);
    EXPECT_EQ(std::string(out, end), c.utf8);
  }
}

}  // namespace
