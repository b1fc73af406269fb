// SPDX-License-Identifier: MIT
#include "frame/lines/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "scratch.h"

namespace {

using frame::LineEnds;
using frame::TextReader;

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

// The reader must be open and the status clear before this is called. atEnd() answers false for a
// closed reader and while a code is pending, so the loop would not end.
std::vector<std::string> readAll(TextReader& reader) {
  std::vector<std::string> lines;
  frame::TextLine line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    lines.push_back(textOf(line));
  }
  return lines;
}

// Read sizes that put the edges of the reads everywhere in a small input,
// and the default one.
const std::size_t readSizes[] = {1, 2, 3, 7, 64, 65, frame::LineFileSettings{}.readChunk};

class TextReaderTest : public ::testing::Test {
 protected:
  // Taking the status drops a code left by an earlier test, which would otherwise silence the
  // reader here.
  void SetUp() override { frame::ioResult(); }
  void TearDown() override { frame::ioResult(); }

  void expectLines(const std::vector<ReadCase>& cases, LineEnds ends) {
    for (const ReadCase& c : cases) {
      for (const std::size_t readChunk : readSizes) {
        SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readChunk));
        TextReader reader({.readChunk = readChunk}, ends);
        reader.open(scratch.write("in.txt", c.input).c_str());
        ASSERT_EQ(frame::ioResult(), 0);
        EXPECT_EQ(readAll(reader), c.lines);
        // Meeting the end of the data is no error, so the status must still be 0 after the last
        // line.
        EXPECT_EQ(frame::ioResult(), 0);
        reader.close();
        EXPECT_EQ(frame::ioResult(), 0);
      }
    }
  }

  ScratchFolder scratch;
};

// A CR ends the line and takes a directly following LF with it: in "a\r\r\n" the first CR ends "a"
// and the second ends an empty line. Literals are split after \x1a because the hex escape would
// otherwise swallow the letters a to f that follow.
TEST_F(TextReaderTest, DosLinesEndAtCr) {
  const std::string a300(300, 'a');
  const std::string huge(300000, 'h');  // longer than the default buffer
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
              },
              LineEnds::dos);
}

// At most one CR belongs to the line end, so "x\r\r\n" gives "x\r". A CR with no LF right after it
// stays in the text, even as the last byte of the file, where it makes a line of its own.
TEST_F(TextReaderTest, UnixLinesEndAtLf) {
  expectLines({
                  {"LF ends", "abc\ndef\n", {"abc", "def"}},
                  {"a CR before the LF belongs to the line end", "abc\r\ndef\r\n", {"abc", "def"}},
                  {"a lone CR is data", "a\rb\n\r", {"a\rb", "\r"}},
                  {"last line without an end", "abc\ndef", {"abc", "def"}},
                  {"empty lines, with and without CR", "\n\r\n\n", {"", "", ""}},
                  {"Ctrl-Z is data", "a\x1a" "b\n\x1a", {"a\x1a" "b", "\x1a"}},
                  {"CR CR LF", "x\r\r\n", {"x\r"}},
              },
              LineEnds::unix);
}

TEST_F(TextReaderTest, LinesKeepTheirBytesWhenTheReaderMovesOn) {
  // Reads of 5 bytes: every line is lent from a buffer that the next read
  // moves.
  TextReader reader({.readChunk = 5});
  reader.open(scratch.write("in.txt", "first\r\nsecond\r\nthird\r\n").c_str());
  frame::TextLine a, b;
  reader.readLine(a);
  reader.readLine(b);
  EXPECT_EQ(textOf(a), "first") << "a line keeps its bytes when another line is read";
  // Reusing a for the third line must leave b, read in between, untouched.
  reader.readLine(a);
  EXPECT_EQ(textOf(b), "second");
  EXPECT_EQ(textOf(a), "third");
  // Adding a byte changes this line alone: b keeps its text and the reader is still at its end.
  a.push('!');
  EXPECT_EQ(textOf(a), "third!");
  EXPECT_TRUE(reader.atEnd());
  reader.close();
  EXPECT_EQ(textOf(b), "second") << "and when the reader is closed";
}

TEST_F(TextReaderTest, ReadingPastTheEndGivesEmptyLinesWithoutAStatus) {
  TextReader reader;
  reader.open(scratch.write("in.txt", "abc\x1a" "def").c_str());
  frame::TextLine line;
  reader.readLine(line);
  EXPECT_EQ(textOf(line), "abc");
  // Asked repeatedly, because the end must hold: "def" behind the Ctrl-Z must not turn up on a
  // later read.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(reader.atEnd());
    reader.readLine(line);
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(frame::ioResult(), 0);
  }
}

TEST_F(TextReaderTest, ReadTextStopsAtItsCapacity) {
  for (const LineEnds ends : {LineEnds::dos, LineEnds::unix}) {
    SCOPED_TRACE(ends == LineEnds::dos ? "DOS" : "Unix");
    TextReader reader({.readChunk = 3}, ends);
    reader.open(scratch.write("in.txt", "abcdef\r\nnext\r\n").c_str());
    frame::TextLine line;
    // With a capacity of 4, "abcdef" comes as "abcd", then "ef", then nothing, since readText does
    // not cross a line end. skipLine is what moves on; without it readLine would return the empty
    // rest of this line instead of "next".
    reader.readText(line, 4);
    EXPECT_EQ(textOf(line), "abcd");
    reader.readText(line, 4);
    EXPECT_EQ(textOf(line), "ef");
    reader.readText(line, 4);
    EXPECT_EQ(textOf(line), "") << "the line end stays unread";
    reader.skipLine();
    reader.readLine(line);
    EXPECT_EQ(textOf(line), "next");
    EXPECT_TRUE(reader.atEnd());
  }
}

TEST_F(TextReaderTest, APendingStatusSilencesReadingUntilTaken) {
  TextReader reader;
  reader.open(scratch.write("in.txt", "one\r\ntwo\r\n").c_str());
  frame::TextLine line;
  frame::storeStatus(5);
  // While the code is pending the answer is false and the calls below change nothing, so both
  // lines are still there once ioResult has taken the 5.
  EXPECT_FALSE(reader.atEnd());
  reader.readLine(line);
  EXPECT_TRUE(line.empty());
  reader.skipLine();
  EXPECT_EQ(frame::ioResult(), 5);
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{"one", "two"})) << "nothing was consumed meanwhile";
}

TEST_F(TextReaderTest, AClosedReaderStoresItsCodes) {
  TextReader reader;
  frame::TextLine line;
  EXPECT_FALSE(reader.atEnd());
  // The code is taken after each call, so that the next one expected can only come from the call
  // just before it.
  EXPECT_EQ(frame::ioResult(), 104);
  reader.readLine(line);
  EXPECT_EQ(frame::ioResult(), 104);
  reader.close();
  EXPECT_EQ(frame::ioResult(), 103);
}

TEST_F(TextReaderTest, OpenFailuresGiveTheirCodes) {
  const struct {
    std::string name;
    frame::StatusCode code;
  } cases[] = {
      {scratch.path("missing.txt"), 2},
      {scratch.path("no-folder/missing.txt"), 3},
      {scratch.path(""), 5},  // the folder itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader;
    reader.open(c.name.c_str());
    EXPECT_EQ(frame::ioResult(), c.code);
    EXPECT_FALSE(reader.isOpen());
  }
}

TEST_F(TextReaderTest, APipeIsReadLikeAFile) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string content = std::string(200000, 'p') + "\r\nq\r";
  // A pipe holds a limited amount, so writing 200000 bytes from the reading thread could block for
  // good. The loop is needed because write may accept fewer bytes than asked; closing the write
  // end afterwards is what tells the reader that the data is over.
  std::thread writer([&] {
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t put = ::write(ends[1], content.data() + done, std::min<std::size_t>(4096, content.size() - done));
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::close(ends[1]);
  });
  TextReader reader;
  reader.open(("/dev/fd/" + std::to_string(ends[0])).c_str());
  ASSERT_EQ(frame::ioResult(), 0);
  // The content ends in a lone CR, so the reader must find the end of the pipe before it can tell
  // that no LF follows "q".
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{std::string(200000, 'p'), "q"}));
  writer.join();
  reader.close();
  ::close(ends[0]);
}

// The name is 131 characters long and has blanks in it; neither may cut it short.
TEST_F(TextReaderTest, NamesAreUsedWhole) {
  const std::string longName(120, 'n');
  scratch.write(longName + " with blank", "whole\r\n");
  TextReader reader;
  reader.open(scratch.path(longName + " with blank").c_str());
  ASSERT_EQ(frame::ioResult(), 0);
  EXPECT_EQ(readAll(reader), std::vector<std::string>{"whole"});
}

}  // namespace
