// SPDX-License-Identifier: MIT
#include "lines/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "lines/line_pass.h"
#include "scratch.h"

namespace {

using lines::LineGrammar;
using platform::Byte;
using lines::Outcome;
using lines::TextReader;

// Runs TextReader over real files and compares the lines it hands out with those expected.
// expectLines writes a case to a scratch file and reads it back with several read sizes, so that
// line ends fall on both sides of a read's edge. Further tests cover lines kept across reads,
// reads with a capacity, pipes and failures. Errors travel through one pending status: the reader
// stores a code, ioResult returns and clears it, and reading does nothing while a code is pending.
struct ReadCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

std::string textOf(lines::PaddedBytes bytes) { return ::textOf(bytes.view()); }

// The lines as the line step takes them: piece by piece, each piece that
// is not the last taken but for its last held bytes, which come again at
// the front of the next piece.
Outcome<void> readByPieces(TextReader& reader, std::size_t held, std::size_t wholeUpTo,
                           std::vector<std::string>& lines) {
  while (!TRY(reader.atEnd())) {
    std::string line;
    std::size_t pieces = 1;
    for (;; ++pieces) {
      const TextReader::Piece piece = TRY(reader.piece());
      if (piece.last) {
        line += textOf(piece.bytes);
        break;
      }
      EXPECT_GT(piece.bytes.size(), held) << "a piece that is not the last is longer than what an edit holds";
      if (piece.bytes.size() <= held) return lines::Stop::told(platform::Code::generalFailure);
      const std::size_t taken = piece.bytes.size() - held;
      line += textOf(piece.bytes.first(taken));
      reader.consume(taken);
    }
    TRY(reader.endLine());
    if (line.size() <= wholeUpTo) {
      EXPECT_EQ(pieces, 1u) << "a line the buffer holds comes whole";
    }
    lines.push_back(line);
  }
  return {};
}

// The lines as the edit of a line pass that looks at every line gets them.
class RecordingEdit {
 public:
  explicit RecordingEdit(std::vector<std::string>& lines) : lines_(lines) {}
  lines::LineLooks looks() const { return {.every = true}; }
  bool wantsNextLine() const { return true; }
  Outcome<lines::Edited> edit(const lines::LinePiece& piece, lines::LineOutput&) {
    if (piece.first) lines_.emplace_back();
    lines_.back() += textOf(piece.bytes);
    return lines::Edited(piece.bytes.size());
  }
  Outcome<void> atEnd(lines::LineOutput&, bool) { return {}; }

 private:
  std::vector<std::string>& lines_;
};

// Read sizes that put the edges of the reads everywhere in a small input,
// and the default one.
const std::size_t readSizes[] = {1, 2, 3, 7, 64, 65, lines::LineFileSettings{}.readChunk};

class TextReaderTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::clearBreakRequest(); }

  // Every case read piece by piece, with and without held bytes, and by
  // the line pass with and without the block scan.
  void expectLines(const std::vector<ReadCase>& cases, const LineGrammar& grammar) {
    enum class Way { pieces, piecesHeld, scan, lineStep };
    for (const ReadCase& c : cases) {
      const std::string input = scratch.write("in.txt", c.input);
      for (const std::size_t readChunk : readSizes) {
        for (const Way way : {Way::pieces, Way::piecesHeld, Way::scan, Way::lineStep}) {
          SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readChunk) + ", way " +
                       std::to_string(static_cast<int>(way)));
          TextReader reader({.readChunk = readChunk}, grammar);
          const Outcome<platform::Result<void>> opened = reader.open(input.c_str());
          ASSERT_TRUE(opened.ok() && opened.value().ok());
          std::vector<std::string> got;
          Outcome<void> read;
          if (way == Way::pieces || way == Way::piecesHeld) {
            const std::size_t held = way == Way::piecesHeld ? lines::longestHeldPiece / 2 : 0;
            read = readByPieces(reader, held, std::min<std::size_t>(readChunk, 4096), got);
          } else {
            lines::TextWriter writer({}, grammar);
            ASSERT_TRUE(writer.open(scratch.path("out.txt").c_str()).ok());
            ASSERT_TRUE(writer.truncate().ok());
            RecordingEdit edit(got);
            read = lines::LinePass(reader, writer, way == Way::scan).run(edit);
            EXPECT_TRUE(writer.close().ok());
            EXPECT_EQ(scratch.read("out.txt"), "") << "the edit wrote nothing";
          }
          EXPECT_TRUE(read.ok());
          EXPECT_EQ(got, c.lines);
          EXPECT_TRUE(reader.close().ok());
        }
      }
    }
  }

  ScratchFolder scratch;
};

TEST_F(TextReaderTest, DosLinesEndAtCr) {
  const std::string a300(300, 'a');
  const std::string huge(300000, 'h');  // longer than the default buffer
  // About as long as the buffer of reads of 64.
  const std::size_t edge = 64 + lines::longestHeldPiece;
  const std::string shorter(edge - 1, 's'), edgeLong(edge, 'e'), longer(edge + 1, 'l');
  expectLines({
                  {"empty file", "", {}},
                  {"CR LF ends", "abc\r\ndef\r\n", {"abc", "def"}},
                  {"last line without an end", "abc\r\ndef", {"abc", "def"}},
                  {"lone CR ends a line", "a\r\r\n", {"a", ""}},
                  {"CR at the very end", "a\r", {"a"}},
                  {"LF alone is data", "ab\ncd\r\n", {"ab\ncd"}},
                  {"LF-only file is one line", "one\ntwo\n", {"one\ntwo\n"}},
                  {"Ctrl-Z ends the data", "abc\x1a" "def\r\n", {"abc"}},
                  {"Ctrl-Z first", "\x1a" "abc", {}},
                  {"Ctrl-Z after CR", "ab\r\x1a\n", {"ab"}},
                  {"empty lines", "\r\n\r\n", {"", ""}},
                  {"line longer than 255 bytes kept whole", a300 + "\r\nnext", {a300, "next"}},
                  {"line longer than the buffer", huge + "\r\n" + huge, {huge, huge}},
                  {"lines about as long as the buffer", shorter + "\r\n" + edgeLong + "\r\n" + longer + "\r\n" + edgeLong,
                   {shorter, edgeLong, longer, edgeLong}},
              },
              lines::dosLines);
}

TEST_F(TextReaderTest, UnixLinesEndAtLf) {
  const std::string huge(300000, 'h');
  const std::size_t edge = 64 + lines::longestHeldPiece;
  const std::string shorter(edge - 1, 's'), edgeLong(edge, 'e'), longer(edge + 1, 'l');
  expectLines({
                  {"LF ends", "abc\ndef\n", {"abc", "def"}},
                  {"a CR before the LF belongs to the line end", "abc\r\ndef\r\n", {"abc", "def"}},
                  {"a lone CR is data", "a\rb\n\r", {"a\rb", "\r"}},
                  {"last line without an end", "abc\ndef", {"abc", "def"}},
                  {"empty lines, with and without CR", "\n\r\n\n", {"", "", ""}},
                  {"Ctrl-Z is data", "a\x1a" "b\n\x1a", {"a\x1a" "b", "\x1a"}},
                  {"CR CR LF", "x\r\r\n", {"x\r"}},
                  {"CR LF after a line longer than the buffer", huge + "\r\n" + huge + "\r", {huge, huge + "\r"}},
                  {"CR LF at the buffer's edge", shorter + "\r\n" + edgeLong + "\r\n" + longer + "\r\n" + shorter + "\r",
                   {shorter, edgeLong, longer, shorter + "\r"}},
              },
              lines::unixLines);
}

// An edit may hold up to longestHeldPiece bytes of a piece that is not the
// last of its line: such a piece is longer, wherever its line end falls,
// or the edit would take nothing of it and get it again.
TEST_F(TextReaderTest, APieceThatIsNotTheLastIsLongerThanAnEditHolds) {
  for (const LineGrammar* grammar : {&lines::dosLines, &lines::unixLines}) {
    for (const std::size_t readChunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      const std::size_t capacity = readChunk + lines::longestHeldPiece;
      for (std::size_t length = capacity - 3; length <= capacity + 3; ++length) {
        SCOPED_TRACE(std::string(grammar == &lines::dosLines ? "DOS" : "Unix") + ", reads of " +
                     std::to_string(readChunk) + ", a line of " + std::to_string(length));
        const std::string line(length, 'x');
        TextReader reader({.readChunk = readChunk}, *grammar);
        ASSERT_TRUE(reader.open(scratch.write("in.txt", line + "\r\n" + line + "\r\n").c_str()).ok());
        std::vector<std::string> got;
        EXPECT_TRUE(readByPieces(reader, lines::longestHeldPiece, 0, got).ok());
        EXPECT_EQ(got, (std::vector<std::string>{line, line}));
      }
    }
  }
}

TEST_F(TextReaderTest, ReadingPastTheEndGivesEmptyLinesWithoutAStop) {
  TextReader reader;
  ASSERT_TRUE(reader.open(scratch.write("in.txt", "abc\x1a" "def").c_str()).ok());
  std::vector<std::string> got;
  ASSERT_TRUE(readByPieces(reader, 0, 0, got).ok());
  EXPECT_EQ(got, std::vector<std::string>{"abc"});
  for (int i = 0; i < 3; ++i) {
    const Outcome<bool> atEnd = reader.atEnd();
    ASSERT_TRUE(atEnd.ok());
    EXPECT_TRUE(atEnd.value());
    const Outcome<TextReader::Piece> piece = reader.piece();
    ASSERT_TRUE(piece.ok());
    EXPECT_TRUE(piece.value().last);
    EXPECT_TRUE(piece.value().bytes.empty());
    EXPECT_TRUE(reader.endLine().ok());
  }
}

// The block scan looks at the bytes around a window as bytes of the text:
// behind its bytes stand zeros, and before them no line end's partner.
TEST_F(TextReaderTest, AWindowIsFollowedByZeros) {
  for (const LineGrammar* grammar : {&lines::dosLines, &lines::unixLines}) {
    for (const std::size_t readChunk : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
      SCOPED_TRACE(std::to_string(readChunk) + (grammar == &lines::dosLines ? " DOS" : " Unix"));
      TextReader reader({.readChunk = readChunk}, *grammar);
      ASSERT_TRUE(reader.open(scratch.write("in.txt", "\r\nab\r\n\r\ncd\ref\n\n\r\r\ng").c_str()).ok());
      std::size_t windows = 0;
      for (;;) {
        const TextReader::Window window = reader.window();
        const lines::PaddedBytes bytes = window.bytes;
        if (!bytes.empty()) {
          ++windows;
          EXPECT_EQ(bytes.data()[bytes.size()], 0);
          EXPECT_EQ(bytes.data()[bytes.size() + 1], 0);
          if (!grammar->partnerAfter) {
            EXPECT_NE(bytes.data()[-1], grammar->partner);
          }
          // The window moves on past its first line end.
          const Byte* end = std::find(bytes.begin(), bytes.end(), grammar->end);
          if (end != bytes.end() && end + 1 != bytes.end()) {
            reader.moveTo(grammar->nextLine(end));
            continue;
          }
        }
        const Outcome<bool> more = reader.readMoreOfLine();
        ASSERT_TRUE(more.ok());
        if (!more.value()) break;
      }
      EXPECT_GT(windows, 3u);
      EXPECT_TRUE(reader.close().ok());
    }
  }
}

// The byte-order mark is taken as the first thing read, whatever the reads
// hand over at a time; a mark cut short is the text's own bytes.
TEST_F(TextReaderTest, AByteOrderMarkIsTakenFirstThingByReadsOfAnySize) {
  const struct {
    const char* name;
    std::string input;
    bool mark;
    std::vector<std::string> lines;
  } cases[] = {
      {"a mark", "\xef\xbb\xbf" "ab\r\n", true, {"ab"}},
      {"a mark alone", "\xef\xbb\xbf", true, {}},
      {"two bytes of a mark", "\xef\xbb" "ab\r\n", false, {"\xef\xbb" "ab"}},
      {"a text that ends in a mark's first bytes", "\xef\xbb", false, {"\xef\xbb"}},
      {"no mark", "ab\r\n", false, {"ab"}},
      {"an empty text", "", false, {}},
  };
  for (const auto& c : cases) {
    for (const std::size_t readChunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readChunk));
      TextReader reader({.readChunk = readChunk}, lines::dosLines);
      ASSERT_TRUE(reader.open(scratch.write("in.txt", c.input).c_str()).ok());
      const Outcome<bool> taken = reader.takeByteOrderMark();
      ASSERT_TRUE(taken.ok());
      EXPECT_EQ(taken.value(), c.mark);
      std::vector<std::string> got;
      EXPECT_TRUE(readByPieces(reader, 0, 4096, got).ok());
      EXPECT_EQ(got, c.lines);
      EXPECT_TRUE(reader.close().ok());
    }
  }
}

// A reader that is not open fails every operation, at the caller's site.
TEST_F(TextReaderTest, AClosedReaderStopsAtTheSite) {
  const lines::CheckSite site("tool.cpp", 17);
  const struct {
    const char* name;
    Outcome<void> (*operation)(TextReader&, lines::CheckSite);
    platform::Code code;
  } cases[] = {
      {"atEnd", [](TextReader& r, lines::CheckSite s) -> Outcome<void> { TRY(r.atEnd(s)); return {}; },
       platform::Code::notOpenForReading},
      {"piece", [](TextReader& r, lines::CheckSite s) -> Outcome<void> { TRY(r.piece(s)); return {}; },
       platform::Code::notOpenForReading},
      {"endLine", [](TextReader& r, lines::CheckSite s) { return r.endLine(s); }, platform::Code::notOpenForReading},
      {"readMoreOfLine", [](TextReader& r, lines::CheckSite s) -> Outcome<void> { TRY(r.readMoreOfLine(s)); return {}; },
       platform::Code::notOpenForReading},
      {"close", [](TextReader& r, lines::CheckSite s) { return r.close(s); }, platform::Code::notOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader;
    const Outcome<void> done = c.operation(reader, site);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.failure().code, c.code);
    ASSERT_TRUE(done.failure().place.has_value());
    EXPECT_EQ(done.failure().place->segment, lines::ErrorPlace::of(site).segment);
    EXPECT_EQ(done.failure().place->offset, 17);
  }
}

TEST_F(TextReaderTest, OpenFailuresGiveTheirCodes) {
  const struct {
    std::string name;
    platform::Code code;
  } cases[] = {
      {scratch.path("missing.txt"), platform::Code::fileNotFound},
      {scratch.path("no-folder/missing.txt"), platform::Code::pathNotFound},
      {scratch.path(""), platform::Code::accessDenied},  // the folder itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader;
    const Outcome<platform::Result<void>> opened = reader.open(c.name.c_str());
    ASSERT_TRUE(opened.ok()) << "a failed open does not end the run";
    ASSERT_FALSE(opened.value().ok());
    EXPECT_EQ(opened.value().failure(), c.code);
    EXPECT_FALSE(reader.isOpen());
  }
}

TEST_F(TextReaderTest, APipeIsReadLikeAFile) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string content = std::string(200000, 'p') + "\r\nq\r";
  std::thread writer([&] {
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t put = ::write(ends[1], content.data() + done, std::min<std::size_t>(4096, content.size() - done));
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::close(ends[1]);
  });
  TextReader reader;
  const Outcome<platform::Result<void>> opened = reader.open(("/dev/fd/" + std::to_string(ends[0])).c_str());
  ASSERT_TRUE(opened.ok() && opened.value().ok());
  std::vector<std::string> got;
  EXPECT_TRUE(readByPieces(reader, 0, 0, got).ok());
  EXPECT_EQ(got, (std::vector<std::string>{std::string(200000, 'p'), "q"}));
  writer.join();
  EXPECT_TRUE(reader.close().ok());
  ::close(ends[0]);
}

TEST_F(TextReaderTest, NamesAreUsedWhole) {
  const std::string longName(120, 'n');
  scratch.write(longName + " with blank", "whole\r\n");
  TextReader reader;
  const Outcome<platform::Result<void>> opened = reader.open(scratch.path(longName + " with blank").c_str());
  ASSERT_TRUE(opened.ok() && opened.value().ok());
  std::vector<std::string> got;
  EXPECT_TRUE(readByPieces(reader, 0, 0, got).ok());
  EXPECT_EQ(got, std::vector<std::string>{"whole"});
}

}  // namespace
