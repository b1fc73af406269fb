// SPDX-License-Identifier: MIT
// The line pass's block scan against a byte-by-byte model of its masks,
// for every set of instructions.
#include "lines/line_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lines/padded_buffer.h"
#include "lines/processor.h"

namespace {

using lines::LineGrammar;
using platform::Byte;

// Texts of the bytes that matter, mostly letters; a Ctrl-Z now and then.
std::string randomText(std::mt19937& random, std::size_t length) {
  static const char rare[] = {'\r', '\n', ' ', '\r', '\n'};
  std::string text;
  std::uniform_int_distribution<int> pick(0, 99);
  const int letterShare = std::uniform_int_distribution<int>(20, 97)(random);
  const bool ctrlZs = pick(random) < 30;
  while (text.size() < length) {
    const int p = pick(random);
    if (ctrlZs && p == 0 && pick(random) < 10) text += '\x1a';
    else text += p < letterShare ? static_cast<char>('a' + p % 3) : rare[p % 5];
  }
  return text;
}

struct Masks {
  std::vector<std::uint64_t> lineEnds, events;
  bool oddEnds = false;
  bool ctrlZ = false;
  std::uint64_t lines = 0;
};

// Byte by byte; the bytes behind the text are zeros, the one before it too.
Masks modelMasks(const std::string& text, bool dos, int lookByte, bool lookEmpty) {
  const auto at = [&](std::size_t i) -> int { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  const std::size_t words = (text.size() + 63) / 64;
  Masks masks{std::vector<std::uint64_t>(words), std::vector<std::uint64_t>(words)};
  masks.ctrlZ = dos && text.find('\x1a') != std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (at(i) != (dos ? '\r' : '\n')) continue;
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    masks.lineEnds[i / 64] |= bit;
    ++masks.lines;
    const bool writersEnd = dos ? at(i + 1) == '\n' : i == 0 || at(i - 1) != '\r';
    const std::size_t next = i + (dos ? 2 : 1);
    const bool nextEmpty = dos ? at(next) == '\r' : at(next) == '\n' || (at(next) == '\r' && at(next + 1) == '\n');
    const bool looked = (lookByte >= 0 && at(next) == lookByte) || (lookEmpty && nextEmpty);
    if (!writersEnd || looked) masks.events[i / 64] |= bit;
    if (!writersEnd) masks.oddEnds = true;
  }
  return masks;
}

using MarkFunction = lines::Marks (*)(const lines::MarkRequest&);

std::vector<std::pair<const char*, MarkFunction>> scans() {
  std::vector<std::pair<const char*, MarkFunction>> all = {{"baseline", lines::markLinesBaseline}, {"best", lines::markLines}};
#if defined(ZELTU_HAVE_AVX2_SCAN)
  if (lines::processorHasAvx2()) all.push_back({"AVX2", lines::markLinesAvx2});
#endif
  return all;
}

TEST(LineMarks, EveryScanMarksWhatTheModelSays) {
  std::mt19937 random(866);
  const struct {
    int byte;
    bool empty;
  } looks[] = {{-1, false}, {' ', false}, {-1, true}, {' ', true}};
  for (int round = 0; round < 2000; ++round) {
    const std::string text = randomText(random, std::uniform_int_distribution<std::size_t>(1, 300)(random));
    // The text at any distance from an aligned address, with the spare
    // bytes around it as the reader keeps them: zeros right behind it and
    // right before it, anything further on (a Ctrl-Z there is no part of
    // the text).
    const std::size_t offset = static_cast<std::size_t>(round) % 64;
    lines::PaddedBuffer buffer;
    ASSERT_TRUE(buffer.allocate(offset + text.size()));
    Byte* const from = buffer.data() + offset;
    std::fill(from - lines::PaddedBuffer::spareBefore, from + text.size() + lines::PaddedBuffer::spareBehind,
              round % 2 == 0 ? 'z' : '\x1a');
    std::copy(text.begin(), text.end(), from);
    from[-1] = from[text.size()] = from[text.size() + 1] = 0;
    const lines::PaddedBytes bytes = buffer.bytes(from, from + text.size());
    for (const LineGrammar* grammar : {&lines::dosLines, &lines::unixLines}) {
      const bool dos = grammar == &lines::dosLines;
      for (const auto& look : looks) {
        const Masks expected = modelMasks(text, dos, look.byte, look.empty);
        for (const auto& [name, scan] : scans()) {
          SCOPED_TRACE(std::string(name) + (dos ? ", DOS" : ", Unix") + ", look " + std::to_string(look.byte) +
                       (look.empty ? " and empty" : "") + ", round " + std::to_string(round) + ": " +
                       ::testing::PrintToString(text));
          Masks got{std::vector<std::uint64_t>(expected.lineEnds.size(), 7), std::vector<std::uint64_t>(expected.lineEnds.size(), 7)};
          const lines::Marks marks =
              scan({bytes, *grammar, look.byte, look.empty, got.lineEnds.data(), got.events.data(), &got.lines});
          got.oddEnds = marks.oddEnds;
          got.ctrlZ = marks.ctrlZ;
          ASSERT_EQ(got.lineEnds, expected.lineEnds);
          ASSERT_EQ(got.events, expected.events);
          ASSERT_EQ(got.oddEnds, expected.oddEnds);
          ASSERT_EQ(got.ctrlZ, expected.ctrlZ);
          ASSERT_EQ(marks.events, std::any_of(expected.events.begin(), expected.events.end(),
                                              [](std::uint64_t word) { return word != 0; }));
          ASSERT_EQ(got.lines, expected.lines);
        }
      }
    }
  }
}

}  // namespace
