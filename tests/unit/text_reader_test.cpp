#include "frame/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "scratch.h"

namespace {

using frame::TextReader;

constexpr std::size_t chunk = frame::BufferSizes{}.readChunk;
constexpr std::size_t window = frame::BufferSizes{}.mapWindow;

struct ReadCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

std::vector<std::string> readAll(TextReader& reader) {
  std::vector<std::string> lines;
  frame::TextLine line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    lines.push_back(textOf(line));
  }
  return lines;
}

class TextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { frame::ioResult(); }
  void TearDown() override { frame::ioResult(); }
  ScratchFolder scratch;
};

TEST_F(TextReaderTest, ReadsLinesByTheirEnds) {
  const std::string a300(300, 'a');
  const std::vector<ReadCase> cases = {
      {"empty file", "", {}},
      {"CR LF ends", "abc\r\ndef\r\n", {"abc", "def"}},
      {"last line without an end", "abc\r\ndef", {"abc", "def"}},
      {"lone CR ends a line", "a\r\r\n", {"a", ""}},
      {"LF alone is data", "ab\ncd\r\n", {"ab\ncd"}},
      {"LF-only file is one line", "one\ntwo\n", {"one\ntwo\n"}},
      {"Ctrl-Z ends the data", "abc\x1a" "def\r\n", {"abc"}},
      {"Ctrl-Z first", "\x1a" "abc", {}},
      {"Ctrl-Z mid-line", "ab\x1a" "c\r\n", {"ab"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"CR LF across 128-byte blocks", std::string(127, 'x') + "\r\nb", {std::string(127, 'x'), "b"}},
      {"line longer than 255 bytes kept whole", a300 + "\r\nnext", {a300, "next"}},
      {"CR LF across host chunks", std::string(chunk - 1, 'y') + "\r\ntail", {std::string(chunk - 1, 'y'), "tail"}},
      {"CR at a chunk's end, no LF", std::string(chunk - 1, 'y') + "\rz", {std::string(chunk - 1, 'y'), "z"}},
      {"line spanning chunks", std::string(3 * chunk + 5, 'w') + "\r\n", {std::string(3 * chunk + 5, 'w')}},
      {"Ctrl-Z in a later chunk", std::string(chunk + 3, 'v') + "\x1a" "more", {std::string(chunk + 3, 'v')}},
      {"CR LF across mapped windows", std::string(window - 1, 'm') + "\r\nn", {std::string(window - 1, 'm'), "n"}},
      {"line across mapped windows", std::string(window + 10, 'm') + "\r\nn", {std::string(window + 10, 'm'), "n"}},
      {"line across many windows, then more", std::string(5 * window + 1, 'l') + "\rx\r\ny",
       {std::string(5 * window + 1, 'l'), "x", "y"}},
      {"CR at a window's end, LF in the next", std::string(window - 1, 'c') + "\r\n" + std::string(window, 'd') + "\r\n",
       {std::string(window - 1, 'c'), std::string(window, 'd')}},
      {"Ctrl-Z inside a long line", std::string(window + 5, 'z') + "\x1a" "b\r\n", {std::string(window + 5, 'z')}},
      {"long last line without an end", std::string(2 * window + 3, 'e'), {std::string(2 * window + 3, 'e')}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader;
    reader.open(bytesOf(scratch.write("in.txt", c.input)));
    ASSERT_EQ(frame::ioResult(), 0);
    EXPECT_EQ(readAll(reader), c.lines);
    EXPECT_EQ(frame::ioResult(), 0);
    reader.close();
    EXPECT_EQ(frame::ioResult(), 0);
  }
}

TEST_F(TextReaderTest, LinesKeepTheirBytesWhenTheReaderMovesOn) {
  // The first line ends exactly at the end of the reader's first window, so
  // the next end test moves the reader to the next window.
  const std::string first(window - 2, 'f');
  const std::string second = "second";
  TextReader reader;
  reader.open(bytesOf(scratch.write("in.txt", first + "\r\n" + second + "\r\nthird\r\n")));
  frame::TextLine a, b;
  reader.readLine(a);
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(textOf(a), first);
  reader.readLine(b);
  reader.readLine(a);
  EXPECT_EQ(textOf(b), second) << "a line keeps its bytes when another line is read";
  EXPECT_EQ(textOf(a), "third");
  a.push('!');
  EXPECT_EQ(textOf(a), "third!");
  EXPECT_TRUE(reader.atEnd());
  reader.close();
  EXPECT_EQ(textOf(b), second) << "and when the reader is closed";
}

TEST_F(TextReaderTest, ReadingPastTheEndGivesEmptyLinesWithoutAStatus) {
  TextReader reader;
  reader.open(bytesOf(scratch.write("in.txt", "abc\x1a" "def")));
  frame::TextLine line;
  reader.readLine(line);
  EXPECT_EQ(textOf(line), "abc");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(reader.atEnd());
    reader.readLine(line);
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(frame::ioResult(), 0);
  }
}

TEST_F(TextReaderTest, ReadTextStopsAtItsCapacity) {
  TextReader reader;
  reader.open(bytesOf(scratch.write("in.txt", "abcdef\r\nnext\r\n")));
  frame::TextLine line;
  reader.readText(line, 4);
  EXPECT_EQ(textOf(line), "abcd");
  reader.readText(line, 4);
  EXPECT_EQ(textOf(line), "ef");
  reader.readText(line, 4);
  EXPECT_EQ(textOf(line), "") << "the CR stays unread";
  reader.skipLine();
  reader.readLine(line);
  EXPECT_EQ(textOf(line), "next");
  EXPECT_TRUE(reader.atEnd());
}

TEST_F(TextReaderTest, APendingStatusSilencesReadingUntilTaken) {
  TextReader reader;
  reader.open(bytesOf(scratch.write("in.txt", "one\r\ntwo\r\n")));
  frame::TextLine line;
  frame::storeStatus(5);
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
    reader.open(bytesOf(c.name));
    EXPECT_EQ(frame::ioResult(), c.code);
    EXPECT_FALSE(reader.isOpen());
  }
}

TEST_F(TextReaderTest, APipeIsReadLikeAFile) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string content = std::string(chunk + 1, 'p') + "\r\nq\r";
  std::thread writer([&] {
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t put = ::write(ends[1], content.data() + done, std::min<std::size_t>(4096, content.size() - done));
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::close(ends[1]);
  });
  TextReader reader;
  reader.open(bytesOf("/dev/fd/" + std::to_string(ends[0])));
  ASSERT_EQ(frame::ioResult(), 0);
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{std::string(chunk + 1, 'p'), "q"}));
  writer.join();
  reader.close();
  ::close(ends[0]);
}

TEST_F(TextReaderTest, NamesAreUsedWhole) {
  const std::string longName(120, 'n');
  scratch.write(longName + " with blank", "whole\r\n");
  TextReader reader;
  reader.open(bytesOf(scratch.path(longName + " with blank")));
  ASSERT_EQ(frame::ioResult(), 0);
  EXPECT_EQ(readAll(reader), std::vector<std::string>{"whole"});
}

}  // namespace
