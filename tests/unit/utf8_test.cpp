#include "frame/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using platform::Byte;

std::size_t lengthAt(const std::string& text) {
  const auto* from = reinterpret_cast<const Byte*>(text.data());
  return frame::utf8::characterLength(from, from + text.size());
}

TEST(Utf8, ValidSequencesAreOneCharacterEachAndAnyOtherByteToo) {
  const struct {
    const char* name;
    std::string text;
    std::size_t length;
  } cases[] = {
      {"ASCII", "a", 1},
      {"Cyrillic", "д", 2},
      {"three bytes", "—", 3},
      {"four bytes", "😀", 4},
      {"a lone continuation byte", "\x80", 1},
      {"C0 and C1 never start a character", "\xc0\x80", 1},
      {"two-byte lead at the end", "\xd0", 1},
      {"two-byte lead before ASCII", "\xd0" "a", 1},
      {"overlong three bytes", "\xe0\x80\x80", 1},
      {"smallest three bytes", "\xe0\xa0\x80", 3},
      {"surrogate", "\xed\xa0\x80", 1},
      {"last before the surrogates", "\xed\x9f\xbf", 3},
      {"three bytes cut short", "\xe2\x80", 1},
      {"overlong four bytes", "\xf0\x80\x80\x80", 1},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 1},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", 4},
      {"F5 and above", "\xf5\x80\x80\x80", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lengthAt(c.text), c.length);
  }
}

// The walk character by character, as the reference.
const Byte* byCharacters(const Byte* from, const Byte* end, std::size_t count) {
  while (count-- > 0 && from < end) from += frame::utf8::characterLength(from, end);
  return from;
}

TEST(Utf8, TheFastWalksCountAsTheReference) {
  // Texts of every kind of byte, mostly the ones Russian prose has.
  const std::vector<std::string> pieces = {"a", " ", "д", "ё", "—", "«", "😀", "\x80", "\xd0", "\xe2\x80", "\xe0\x80\x80",
                                           "\xed\xa0\x80", "\xf5", "\xc1\xbf", "│", "№"};
  std::mt19937 random(866);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    const int plainShare = std::uniform_int_distribution<int>(50, 100)(random);
    while (text.size() < length) {
      const int p = std::uniform_int_distribution<int>(0, 99)(random);
      text += p < plainShare ? pieces[static_cast<std::size_t>(p) % 3] : pieces[static_cast<std::size_t>(p) % pieces.size()];
    }
    const auto* from = reinterpret_cast<const Byte*>(text.data());
    const Byte* const end = from + text.size();
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 130)(random);
    const auto expected = byCharacters(from, end, count) - from;
    ASSERT_EQ(frame::utf8::afterCharactersBaseline(from, end, count) - from, expected)
        << "round " << round << ", count " << count;
#if defined(ZELTU_HAVE_AVX2_SCAN)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
      ASSERT_EQ(frame::utf8::afterCharactersAvx2(from, end, count) - from, expected)
          << "AVX2, round " << round << ", count " << count;
    }
#endif
    ASSERT_EQ(frame::utf8::afterCharacters(from, end, count) - from, expected);
  }
}

}  // namespace
