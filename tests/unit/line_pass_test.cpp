// SPDX-License-Identifier: MIT
// The line pass against a line-by-line model, with the block scan and
// without it: an edit given the lines it looks at, whole or in pieces,
// must come out as if it had been given every line whole.
#include "lines/line_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using lines::LineGrammar;
using lines::LineLooks;
using lines::Outcome;

// Brackets the lines it looks at, and puts a "+" ahead of the line after
// each of them, which it asks to see, in place of a first "a"; every other
// line it leaves as it stands.
class BracketEdit {
 public:
  explicit BracketEdit(LineLooks looks) : looks_(looks) {}
  LineLooks looks() const { return looks_; }
  bool wantsNextLine() const { return bracketed_; }
  Outcome<void> atEnd(lines::LineOutput& output, bool) {
    if (bracketed_) TRY(output.writeLine(bytesOf("+end")));
    return {};
  }
  Outcome<lines::Edited> edit(const lines::LinePiece& piece, lines::LineOutput& output) {
    if (piece.first) {
      afterBracketed_ = bracketed_;
      bracketed_ = looked(piece);
      if (bracketed_) TRY(output.write(bytesOf("<")));
      else if (afterBracketed_) TRY(output.write(bytesOf("+")));
    }
    // After a bracketed line, a first "a" goes.
    if (!bracketed_) return lines::standingFrom(afterBracketed_ && piece.first && startsWithA(piece) ? 1 : 0);
    TRY(output.writeFromInput(piece.bytes));
    if (piece.last) {
      if (bracketed_) TRY(output.write(bytesOf(">")));
      TRY(output.writeLineEnd());
    }
    return lines::Edited(piece.bytes.size());
  }

 private:
  // A first piece that is not the last is longer than any length looked at.
  bool looked(const lines::LinePiece& piece) const {
    const std::size_t size = piece.bytes.size();
    const bool byLength = looks_.longerThan != LineLooks::noLength;
    return looks_.every || (byLength && (!piece.last || size > looks_.longerThan)) ||
           (looks_.firstByte >= 0 && size > 0 && piece.bytes[0] == looks_.firstByte) ||
           (looks_.empty && piece.last && size == 0);
  }
  static bool startsWithA(const lines::LinePiece& piece) { return !piece.bytes.empty() && piece.bytes[0] == 'a'; }
  LineLooks looks_;
  bool bracketed_ = false;
  bool afterBracketed_ = false;
};

std::string model(const std::vector<std::string>& lines, LineLooks looks, bool dos) {
  std::string out;
  bool bracketed = false;
  for (const std::string& line : lines) {
    const bool after = bracketed;
    bracketed = looks.every || (looks.longerThan != LineLooks::noLength && line.size() > looks.longerThan) ||
                (looks.firstByte >= 0 && !line.empty() && line[0] == looks.firstByte) ||
                (looks.empty && line.empty());
    const std::string kept = !bracketed && after && !line.empty() && line[0] == 'a' ? line.substr(1) : line;
    out += (bracketed ? "<" : after ? "+" : "") + kept + (bracketed ? ">" : "") + (dos ? "\r\n" : "\n");
  }
  if (bracketed) out += std::string("+end") + (dos ? "\r\n" : "\n");
  return out;
}

std::vector<std::string> modelLines(std::string text, bool dos) {
  std::vector<std::string> lines;
  if (dos) text = text.substr(0, text.find('\x1a'));
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(dos ? '\r' : '\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    const bool crBefore = !dos && end > at && text[end - 1] == '\r';
    lines.push_back(text.substr(at, end - at - (crBefore ? 1 : 0)));
    at = end + 1;
    if (dos && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

// Short lines of the bytes that matter, and now and then one longer than
// the buffer.
std::string randomText(std::mt19937& random) {
  static const char rare[] = {'\r', '\n', ' ', '\x1a', '\r', '\n', ' '};
  std::string text;
  std::uniform_int_distribution<int> pick(0, 999);
  const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 3000)(random);
  const int letterShare = std::uniform_int_distribution<int>(300, 990)(random);
  while (text.size() < length) {
    const int p = pick(random);
    if (p == 999) text += std::string(2500, p % 2 ? ' ' : 'w');
    else text += p < letterShare ? static_cast<char>('a' + p % 3) : rare[p % 7];
  }
  return text;
}

TEST(LinePass, TheScanAndTheLineStepGiveWhatTheModelSays) {
  ScratchFolder scratch;
  std::mt19937 random(1251);
  // Lengths near one and two words of the masks (64 bytes each).
  const LineLooks looks[] = {{.firstByte = ' '},  {.empty = true},     {.firstByte = ' ', .empty = true},
                             {.longerThan = 5},   {.longerThan = 60},  {.longerThan = 61},
                             {.longerThan = 62},  {.longerThan = 130}, {.every = true}};
  const std::size_t readChunks[] = {1, 3, 63, 64, 65, 200, 128 * 1024};
  const std::size_t writeBuffers[] = {128, 640, 128 * 1024};
  for (int round = 0; round < 150; ++round) {
    const std::string text = randomText(random);
    const std::string input = scratch.write("in.txt", text);
    const std::size_t readChunk = readChunks[static_cast<std::size_t>(round) % std::size(readChunks)];
    const std::size_t writeBuffer = writeBuffers[static_cast<std::size_t>(round / 7) % std::size(writeBuffers)];
    for (const LineGrammar* grammar : {&lines::dosLines, &lines::unixLines}) {
      const bool dos = grammar == &lines::dosLines;
      const std::vector<std::string> lines = modelLines(text, dos);
      for (const LineLooks& look : looks) {
        const std::string expected = model(lines, look, dos);
        for (const bool scanBlocks : {true, false}) {
          SCOPED_TRACE(std::string(dos ? "DOS" : "Unix") + ", look " + std::to_string(look.firstByte) +
                       (look.empty ? " empty" : "") + " longer than " + std::to_string(look.longerThan) +
                       (look.every ? " every" : "") + (scanBlocks ? ", scan" : ", line step") + ", reads of " +
                       std::to_string(readChunk) + ", buffer " + std::to_string(writeBuffer) + ", round " +
                       std::to_string(round));
          lines::TextReader reader({.readChunk = readChunk}, *grammar);
          lines::TextWriter writer({.writeBuffer = writeBuffer}, *grammar);
          const Outcome<platform::Result<void>> opened = reader.open(input.c_str());
          ASSERT_TRUE(opened.ok() && opened.value().ok());
          ASSERT_TRUE(writer.open(scratch.path("out.txt").c_str()).ok());
          ASSERT_TRUE(writer.truncate().ok());
          BracketEdit edit(look);
          ASSERT_TRUE(lines::LinePass(reader, writer, scanBlocks).run(edit).ok());
          ASSERT_TRUE(reader.close().ok());
          ASSERT_TRUE(writer.close().ok());
          ASSERT_EQ(scratch.read("out.txt"), expected) << ::testing::PrintToString(text.substr(0, 300));
        }
      }
    }
  }
}

// The break key is acted on at every window the scan takes and every line
// the line step takes: the pass stops there, without a place, and nothing
// more of the input is read.
TEST(LinePass, TheBreakKeyStopsThePass) {
  ScratchFolder scratch;
  const std::string input = scratch.write("in.txt", "a\r\n b\r\nc\r\n");
  for (const bool scanBlocks : {true, false}) {
    SCOPED_TRACE(scanBlocks ? "scan" : "line step");
    lines::TextReader reader;
    lines::TextWriter writer;
    ASSERT_TRUE(reader.open(input.c_str()).ok());
    ASSERT_TRUE(writer.open(scratch.path("out.txt").c_str()).ok());
    BracketEdit edit({.firstByte = ' '});
    platform::detail::breakFlag = 1;
    const Outcome<void> run = lines::LinePass(reader, writer, scanBlocks).run(edit);
    platform::clearBreakRequest();
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.failure().code, platform::Code::breakKey);
    EXPECT_FALSE(run.failure().place.has_value());
    ASSERT_TRUE(writer.close().ok());
    EXPECT_EQ(scratch.read("out.txt"), "");
  }
}

}  // namespace
