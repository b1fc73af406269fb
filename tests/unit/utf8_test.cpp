// SPDX-License-Identifier: MIT
#include "lines/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lines/processor.h"
#include "scratch.h"

namespace {

using platform::Byte;

std::size_t lengthAt(const std::string& text) {
  const auto* from = reinterpret_cast<const Byte*>(text.data());
  return lines::utf8::characterLength(from, from + text.size());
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
  // A failed row doesn't stop the loop, and the trace names it. Malformed rows expect 1, so a walk
  // steps over one bad byte and tries again at the next: C0 80 counts as two characters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lengthAt(c.text), c.length);
  }
}

// The walk character by character, as the reference.
const Byte* byCharacters(const Byte* from, const Byte* end, std::size_t count) {
  while (count-- > 0 && from < end) from += lines::utf8::characterLength(from, end);
  return from;
}

// Plain: bytes below 80, and leads C2 to DF each followed by a continuation.
bool isPlainByDefinition(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<Byte>(text[i]);
    if (byte < 0x80) continue;
    // The size test must come before the read of text[i + 1]. Valid characters of three or four
    // bytes fail here too, since their leads are above DF.
    if (byte < 0xC2 || byte > 0xDF || i + 1 == text.size() || (static_cast<Byte>(text[i + 1]) & 0xC0) != 0x80)
      return false;
    // Steps over the continuation byte; with the loop's own step, D0 B4 at 0 moves i to 2.
    ++i;
  }
  return true;
}

struct WalkSet {
  const char* name;
  lines::utf8::Walks walks;
};

std::vector<WalkSet> everyWalkSet() {
  std::vector<WalkSet> sets = {
      {"baseline",
       {lines::utf8::afterCharactersBaseline, lines::utf8::isPlainBaseline, lines::utf8::afterPlainCharactersBaseline}},
      {"best", lines::utf8::bestWalks()},
  };
#if defined(ZELTU_HAVE_AVX2_SCAN)
  if (lines::processorHasAvx2())
    sets.push_back({"AVX2", {lines::utf8::afterCharactersAvx2, lines::utf8::isPlainAvx2, lines::utf8::afterPlainCharactersAvx2}});
#endif
  return sets;
}

TEST(Utf8, TheFastWalksCountAsTheReference) {
  // Texts of every kind of byte, mostly the ones Russian prose has; the
  // first three pieces are plain. Half the texts are plain but for at most
  // one piece, anywhere.
  const std::vector<std::string> pieces = {"a", " ", "д", "ё", "—", "«", "😀", "\x80", "\xd0", "\xe2\x80", "\xe0\x80\x80",
                                           "\xed\xa0\x80", "\xf5", "\xc1\xbf", "│", "№"};
  const std::vector<WalkSet> sets = everyWalkSet();
  std::mt19937 random(866);
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    const bool nearlyPlain = round % 2 == 0;
    const int plainShare = nearlyPlain ? 100 : std::uniform_int_distribution<int>(50, 100)(random);
    while (text.size() < length) {
      const int p = std::uniform_int_distribution<int>(0, 99)(random);
      text += p < plainShare ? pieces[static_cast<std::size_t>(p) % 3] : pieces[static_cast<std::size_t>(p) % pieces.size()];
    }
    if (nearlyPlain && round % 4 == 0) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
      text.insert(at, pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)]);
    }
    const auto* from = reinterpret_cast<const Byte*>(text.data());
    const Byte* const end = from + text.size();
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 130)(random);
    const auto expected = byCharacters(from, end, count) - from;
    const bool plain = isPlainByDefinition(text);
    for (const WalkSet& set : sets) {
      SCOPED_TRACE(set.name);
      ASSERT_EQ(set.walks.afterCharacters(from, end, count) - from, expected) << "round " << round << ", count " << count;
      ASSERT_EQ(set.walks.isPlain(from, end), plain) << "round " << round;
      if (plain) {
        ASSERT_EQ(set.walks.afterPlainCharacters(from, end, count) - from, expected)
            << "round " << round << ", count " << count;
      }
    }
    ASSERT_EQ(lines::utf8::afterCharacters(from, end, count) - from, expected);
  }
}

}  // namespace
