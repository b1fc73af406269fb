// SPDX-License-Identifier: MIT
// The line pass against a line-by-line model, with the block scan and
// without it: an edit given the lines it looks at, whole or in pieces,
// must come out as if it had been given every line whole.
#include "frame/lines/line_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using frame::LineEnds;
using frame::LineLooks;

// Brackets the lines it looks at, and puts a "+" ahead of the line after
// each of them, which it asks to see, in place of a first "a"; every other
// line it leaves as it stands.
class BracketEdit {
 public:
  explicit BracketEdit(LineLooks looks) : looks_(looks) {}
  LineLooks looks() const { return looks_; }
  bool wantsNextLine() const { return bracketed_; }
  void finish(frame::LineOutput& output, bool) {
    if (bracketed_) output.writeLine(bytesOf("+end"));
  }
  frame::Edited edit(const frame::LinePiece& piece, frame::LineOutput& output) {
    if (piece.first) {
      afterBracketed_ = bracketed_;
      bracketed_ = looked(piece);
      if (bracketed_) output.write(bytesOf("<"));
      else if (afterBracketed_) output.write(bytesOf("+"));
    }
    // After a bracketed line, a first "a" goes.
    if (!bracketed_) return frame::standingFrom(afterBracketed_ && piece.first && startsWithA(piece) ? 1 : 0);
    output.write(piece.bytes);
    if (piece.last) {
      if (bracketed_) output.write(bytesOf(">"));
      output.writeLineEnd();
    }
    return piece.bytes.size();
  }

 private:
  // A first piece that is not the last is longer than any length looked at.
  bool looked(const frame::LinePiece& piece) const {
    const std::size_t size = piece.bytes.size();
    const bool byLength = looks_.longerThan != LineLooks::noLength;
    return looks_.every || (byLength && (!piece.last || size > looks_.longerThan)) ||
           (looks_.firstByte >= 0 && size > 0 && piece.bytes[0] == looks_.firstByte) ||
           (looks_.empty && piece.last && size == 0);
  }
  static bool startsWithA(const frame::LinePiece& piece) { return !piece.bytes.empty() && piece.bytes[0] == 'a'; }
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
    for (const LineEnds ends : {LineEnds::dos, LineEnds::unix}) {
      const bool dos = ends == LineEnds::dos;
      const std::vector<std::string> lines = modelLines(text, dos);
      for (const LineLooks& look : looks) {
        const std::string expected = model(lines, look, dos);
        for (const bool scanBlocks : {true, false}) {
          SCOPED_TRACE(std::string(dos ? "DOS" : "Unix") + ", look " + std::to_string(look.firstByte) +
                       (look.empty ? " empty" : "") + " longer than " + std::to_string(look.longerThan) +
                       (look.every ? " every" : "") + (scanBlocks ? ", scan" : ", line step") + ", reads of " +
                       std::to_string(readChunk) + ", buffer " + std::to_string(writeBuffer) + ", round " +
                       std::to_string(round));
          frame::TextReader reader({.readChunk = readChunk}, ends);
          frame::TextWriter writer({.writeBuffer = writeBuffer}, ends);
          reader.open(input.c_str());
          writer.create(scratch.path("out.txt").c_str());
          BracketEdit edit(look);
          frame::LinePass(reader, writer, scanBlocks).run(edit);
          reader.close();
          writer.close();
          ASSERT_EQ(frame::ioResult(), 0);
          ASSERT_EQ(scratch.read("out.txt"), expected) << ::testing::PrintToString(text.substr(0, 300));
        }
      }
    }
  }
}

}  // namespace
