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

// How a pass is run: the text's line ends, the reader's and writer's
// sizes, and whether the block scan takes what it can.
struct PassSetting {
  const LineGrammar& grammar;
  std::size_t readChunk;
  std::size_t writeBuffer;
  bool scanBlocks;
};

// The edit's pass over the file input, and what it wrote; a failure
// anywhere on the way is the test's, and gives no output.
template <class Edit>
std::string runPass(const ScratchFolder& scratch, const std::string& input, const PassSetting& setting, Edit& edit) {
  lines::TextReader reader({.readChunk = setting.readChunk}, setting.grammar);
  lines::TextWriter writer({.writeBuffer = setting.writeBuffer}, setting.grammar);
  const Outcome<platform::Result<void>> opened = reader.open(input.c_str());
  EXPECT_TRUE(opened.ok() && opened.value().ok());
  EXPECT_TRUE(writer.open(scratch.path("out.txt").c_str()).ok());
  EXPECT_TRUE(writer.truncate().ok());
  const bool ran = lines::LinePass(reader, writer, setting.scanBlocks).run(edit).ok();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(reader.close().ok());
  EXPECT_TRUE(writer.close().ok());
  return ran ? scratch.read("out.txt") : "(the pass failed)";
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
          BracketEdit edit(look);
          ASSERT_EQ(runPass(scratch, input, {*grammar, readChunk, writeBuffer, scanBlocks}, edit), expected)
              << ::testing::PrintToString(text.substr(0, 300));
        }
      }
    }
  }
}

// Rules stated as patches, as the tools state theirs, and one that reads
// the line before and patches the lines after its marks whatever they
// begin with.
using lines::EndPatch;
using lines::LineKind;
using lines::LinePatch;
struct LineEndBeforeSpace {
  static constexpr LineLooks looks{.firstByte = ' '};
  static constexpr bool seesSpaces = false;
  static constexpr LinePatch patch(LineKind kind, bool) { return {.lineEndBefore = kind == LineKind::firstByte}; }
  static constexpr EndPatch atEnd(bool, bool) { return {}; }
};
struct FirstEmptyDropped {
  static constexpr LineLooks looks{.empty = true};
  static constexpr bool seesSpaces = false;
  static constexpr LinePatch patch(LineKind kind, bool afterMark) {
    return {.dropped = kind == LineKind::empty && !afterMark, .marks = kind == LineKind::empty};
  }
  static constexpr EndPatch atEnd(bool, bool afterDropped) { return {.lineEnd = afterDropped}; }
};
struct IndentAfterSpaces {
  static constexpr LineLooks looks{.firstByte = ' ', .empty = true};
  static constexpr bool seesSpaces = true;
  static constexpr LinePatch patch(LineKind kind, bool afterMark) {
    if (afterMark) return {.indentBefore = true, .spacesSkipped = true};
    const bool mark = kind == LineKind::empty || kind == LineKind::spaces;
    return {.spacesSkipped = mark, .marks = mark};
  }
  static constexpr EndPatch atEnd(bool afterMark, bool) { return {.indent = afterMark, .lineEnd = afterMark}; }
  std::size_t indent() const { return width; }
  std::size_t width;
};
struct EmptyRunsReshaped {
  static constexpr LineLooks looks{.firstByte = 'b', .empty = true};
  static constexpr bool seesSpaces = false;
  static constexpr LinePatch patch(LineKind kind, bool afterMark) {
    if (kind == LineKind::empty) return {.lineEndBefore = afterMark, .dropped = !afterMark, .marks = true};
    return {.lineEndBefore = afterMark};
  }
  static constexpr EndPatch atEnd(bool afterMark, bool) { return {.lineEnd = afterMark}; }
};

template <class Rule>
std::string patchModel(const Rule& rule, const std::vector<std::string>& lines, bool dos) {
  const std::string lineEnd = dos ? "\r\n" : "\n";
  const std::string indent(lines::indentOf(rule), ' ');
  std::string out;
  bool afterMark = false, dropped = false;
  for (const std::string& line : lines) {
    const std::size_t spaces = std::min(line.size(), line.find_first_not_of(' '));
    const LineKind kind = line.empty()                                                 ? LineKind::empty
                          : Rule::seesSpaces && spaces == line.size()                  ? LineKind::spaces
                          : static_cast<unsigned char>(line[0]) == Rule::looks.firstByte ? LineKind::firstByte
                                                                                       : LineKind::other;
    const LinePatch patch = Rule::patch(kind, afterMark);
    if (patch.lineEndBefore) out += lineEnd;
    if (patch.indentBefore) out += indent;
    if (!patch.dropped) out += (patch.spacesSkipped ? line.substr(spaces) : line) + lineEnd;
    afterMark = patch.marks;
    dropped = patch.dropped;
  }
  const EndPatch end = Rule::atEnd(afterMark, dropped);
  if (end.indent) out += indent;
  if (end.lineEnd) out += lineEnd;
  return out;
}

// A rule's patches come out the same whether the pass applies them to the
// blocks of lines or the line step to each line, with every read size and
// with an output buffer that fills in the middle of a block.
template <class Rule>
void expectPatchesAsTheModelSays(const std::string& name, const Rule& rule = {}) {
  ScratchFolder scratch;
  std::mt19937 random(4471);
  const std::size_t readChunks[] = {1, 3, 64, 65, 200, 4096, 128 * 1024};
  const std::size_t writeBuffers[] = {128, 640, 128 * 1024};
  for (int round = 0; round < 120; ++round) {
    std::string text = randomText(random);
    // Runs of empty lines and red lines, dense enough for several to a block.
    if (round % 2 == 0)
      for (std::size_t at = 0; at + 4 < text.size(); at += 5 + random() % 40)
        text.replace(at, 4, round % 4 == 0 ? "\n b\n" : round % 4 == 1 ? "\r\n\r\n" : round % 4 == 2 ? "\n  \n" : "\nb\r\n");
    // A line longer than the reader's buffer that begins with spaces, and
    // one of spaces only: their kind shows in a later piece.
    if (round % 3 != 2)
      text.insert(text.size() / 2, "\n" + std::string(3000, ' ') + (round % 3 == 0 ? "x\n" : "\n"));
    const std::string input = scratch.write("in.txt", text);
    const std::size_t readChunk = readChunks[static_cast<std::size_t>(round) % std::size(readChunks)];
    const std::size_t writeBuffer = writeBuffers[static_cast<std::size_t>(round / 7) % std::size(writeBuffers)];
    for (const LineGrammar* grammar : {&lines::dosLines, &lines::unixLines}) {
      const bool dos = grammar == &lines::dosLines;
      const std::string expected = patchModel(rule, modelLines(text, dos), dos);
      for (const bool scanBlocks : {true, false}) {
        SCOPED_TRACE(name + (dos ? ", DOS" : ", Unix") + (scanBlocks ? ", scan" : ", line step") +
                     ", reads of " + std::to_string(readChunk) + ", buffer " + std::to_string(writeBuffer) +
                     ", round " + std::to_string(round));
        lines::PatchEdit<Rule> edit(rule);
        ASSERT_EQ(runPass(scratch, input, {*grammar, readChunk, writeBuffer, scanBlocks}, edit), expected)
            << ::testing::PrintToString(text.substr(0, 300));
      }
    }
  }
  // Marks whose lines end where a block ends, every other block, so that
  // the line after one begins where the output's room ends the walk.
  for (const LineGrammar* grammar : {&lines::dosLines, &lines::unixLines}) {
    const bool dos = grammar == &lines::dosLines;
    const std::string lineEnd = dos ? "\r\n" : "\n";
    std::string text;
    for (int block = 0; block < 3000; ++block)
      text += block % 2 == 0 ? std::string(64 - 2 * lineEnd.size(), 'x') + lineEnd + lineEnd
                             : std::string(64 - lineEnd.size(), block % 4 == 1 ? ' ' : 'y') + lineEnd;
    const std::string input = scratch.write("in.txt", text);
    const std::string expected = patchModel(rule, modelLines(text, dos), dos);
    for (const std::size_t writeBuffer : writeBuffers) {
      SCOPED_TRACE(name + (dos ? ", DOS" : ", Unix") + ", marks at the ends of blocks, buffer " +
                   std::to_string(writeBuffer));
      lines::PatchEdit<Rule> edit(rule);
      ASSERT_EQ(runPass(scratch, input, {*grammar, 128 * 1024, writeBuffer, true}, edit), expected);
    }
  }
}

TEST(LinePass, PatchesComeOutAsTheModelSays) {
  expectPatchesAsTheModelSays<LineEndBeforeSpace>("a line end before a space");
  expectPatchesAsTheModelSays<FirstEmptyDropped>("the first empty line dropped");
  expectPatchesAsTheModelSays<EmptyRunsReshaped>("empty runs reshaped");
  for (const std::size_t width : {std::size_t{0}, std::size_t{3}, std::size_t{70}, std::size_t{255}})
    expectPatchesAsTheModelSays("an indent of " + std::to_string(width), IndentAfterSpaces{width});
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
