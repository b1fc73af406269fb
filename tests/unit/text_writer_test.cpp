// SPDX-License-Identifier: MIT
#include "lines/text_writer.h"

#include "lines/line_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "lines/padded_buffer.h"
#include "scratch.h"

namespace {

using lines::LineGrammar;
using lines::LineOutput;
using lines::Outcome;
using lines::TextWriter;
using platform::Code;

constexpr std::size_t bufferSize = lines::LineFileSettings{}.writeBuffer;

// The alphabet repeats every 26 letters and 128 is not a multiple of 26, so a block lost or out of
// place changes the text.
std::string letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Bytes as the reader holds them: in a padded buffer, whose spare bytes
// behind them are not zeros, as another line's bytes would stand there.
class InputBytes {
 public:
  explicit InputBytes(const std::string& text) {
    EXPECT_TRUE(buffer_.allocate(text.size()));
    std::memset(buffer_.data() + text.size(), '#', lines::PaddedBuffer::spareBehind);
    if (!text.empty()) std::memcpy(buffer_.data(), text.data(), text.size());
    bytes_ = buffer_.bytes(buffer_.data(), buffer_.data() + text.size());
  }
  lines::PaddedBytes bytes() const { return bytes_; }

 private:
  lines::PaddedBuffer buffer_;
  lines::PaddedBytes bytes_;
};

class TextWriterTest : public ::testing::Test {
 protected:
  const char* out() { return outName.c_str(); }
  // Opens the output, empty.
  void create(TextWriter& writer, const char* name) {
    ASSERT_TRUE(writer.open(name).ok());
    ASSERT_TRUE(writer.truncate().ok());
  }

  ScratchFolder scratch;
  // Must stay below scratch: members are initialized in the order they are declared, and this one
  // calls scratch.path().
  std::string outName = scratch.path("out.txt");
};

TEST_F(TextWriterTest, WritesTheBytesOfEachLineThenItsLineEnd) {
  const struct {
    const char* name;
    const LineGrammar& grammar;
    std::vector<std::string> lines;
    std::string file;
  } cases[] = {
      {"nothing", lines::dosLines, {}, ""},
      {"one empty line", lines::dosLines, {""}, "\r\n"},
      {"bytes untranslated", lines::dosLines, {"a\nb\x1a\xff", "\x8f\xe0"}, "a\nb\x1a\xff\r\n\x8f\xe0\r\n"},
      {"long line", lines::dosLines, {letters(bufferSize + 7)}, letters(bufferSize + 7) + "\r\n"},
      {"Unix texts end lines with LF", lines::unixLines, {"a\rb", ""}, "a\rb\n\n"},
      {"long Unix line", lines::unixLines, {letters(3 * bufferSize)}, letters(3 * bufferSize) + "\n"},
      {"lines about as long as a short copy", lines::dosLines, {letters(63), letters(64), letters(65), letters(127),
       letters(128), letters(129)}, letters(63) + "\r\n" + letters(64) + "\r\n" + letters(65) + "\r\n" +
       letters(127) + "\r\n" + letters(128) + "\r\n" + letters(129) + "\r\n"},
  };
  for (const auto& c : cases) {
    for (const bool fromInput : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromInput ? ", from the input" : ""));
      TextWriter writer({}, c.grammar);
      create(writer, out());
      {
        LineOutput output(writer);
        for (const std::string& line : c.lines) {
          const InputBytes input(line);
          EXPECT_TRUE((fromInput ? output.writeLineFromInput(input.bytes()) : output.writeLine(bytesOf(line))).ok());
        }
      }
      EXPECT_TRUE(writer.close().ok());
      EXPECT_EQ(scratch.read("out.txt"), c.file);
    }
  }
}

// A piece that fills the reader's buffer ends where the buffer's data
// does: the copies read past it into the spare bytes and no further (a
// sanitizer build reports a byte read beyond them). No byte is put there
// here, so that only the copies touch them.
TEST_F(TextWriterTest, CopiesFromTheInputReadNoFurtherThanTheSpareBytes) {
  for (std::size_t length = 1; length <= 2 * 128 + 1; ++length) {
    SCOPED_TRACE(length);
    const std::string text = letters(length);
    lines::PaddedBuffer buffer;
    ASSERT_TRUE(buffer.allocate(length));
    std::memcpy(buffer.data(), text.data(), length);
    const lines::PaddedBytes input = buffer.bytes(buffer.data(), buffer.data() + length);
    TextWriter writer;
    create(writer, out());
    {
      LineOutput output(writer);
      EXPECT_TRUE(output.writeLineFromInput(input).ok());
      EXPECT_TRUE(output.writeFromInput(input).ok());
    }
    EXPECT_TRUE(writer.close().ok());
    EXPECT_EQ(scratch.read("out.txt"), text + "\r\n" + text);
  }
}

TEST_F(TextWriterTest, WriteAddsNoLineEnd) {
  TextWriter writer;
  create(writer, out());
  {
    LineOutput output(writer);
    const InputBytes input("c");
    EXPECT_TRUE(output.write(bytesOf("ab")).ok());
    EXPECT_TRUE(output.writeFromInput(input.bytes()).ok());
    EXPECT_TRUE(output.writeLine(bytesOf("d")).ok());
  }
  EXPECT_TRUE(writer.close().ok());
  EXPECT_EQ(scratch.read("out.txt"), "abcd\r\n");
}

TEST_F(TextWriterTest, OpenKeepsAnExistingFileAndTruncateEmptiesIt) {
  scratch.write("out.txt", "old content");
  TextWriter writer;
  ASSERT_TRUE(writer.open(out()).ok());
  EXPECT_EQ(scratch.read("out.txt"), "old content") << "open alone leaves the bytes";
  ASSERT_TRUE(writer.truncate().ok());
  EXPECT_EQ(scratch.read("out.txt"), "");
  EXPECT_TRUE(writer.close().ok());
}

TEST_F(TextWriterTest, AnEndWithoutCloseKeepsOnlyTheFullBlocks) {
  // Whatever the buffer's size and however the bytes came (pieces, one
  // span longer than the buffer), the file holds exactly the whole blocks.
  const struct {
    std::size_t writeBuffer;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {bufferSize, {100}},
      {bufferSize, {128}},
      {bufferSize, {300}},
      {bufferSize, {bufferSize + 200}},
      {bufferSize, {50, 3 * bufferSize + 77, 10}},
      {256, {100, 100, 100, 1000, 1}},
      {384, {383, 2}},
      // Full buffers written behind, the last one still being written
      // when the run ends.
      {bufferSize, std::vector<std::size_t>(300, 1000)},
      {bufferSize, std::vector<std::size_t>(131, 1000)},
  };
  for (const auto& c : cases) {
    std::size_t total = 0;
    for (const std::size_t piece : c.pieces) total += piece;
    SCOPED_TRACE(std::to_string(c.writeBuffer) + " " + std::to_string(total));
    const std::string content = letters(total);
    {
      TextWriter writer({.writeBuffer = c.writeBuffer});
      create(writer, out());
      LineOutput output(writer);
      std::size_t at = 0;
      for (const std::size_t piece : c.pieces) {
        EXPECT_TRUE(output.write(bytesOf(content.substr(at, piece))).ok());
        at += piece;
      }
    }  // the end of a run
    EXPECT_EQ(scratch.read("out.txt"), content.substr(0, total - total % 128));
  }
}

TEST_F(TextWriterTest, ALineWrittenInPartsEndsWithTheWritersLineEnd) {
  for (const LineGrammar* grammar : {&lines::dosLines, &lines::unixLines}) {
    const std::string lineEnd = grammar == &lines::dosLines ? "\r\n" : "\n";
    TextWriter writer({.writeBuffer = 256}, *grammar);
    create(writer, out());
    {
      LineOutput output(writer);
      EXPECT_TRUE(output.writeRepeated(' ', 600).ok());  // more than the buffer and the repeat at a time
      EXPECT_TRUE(output.writeRepeated('-', 70).ok());   // more than one block of a fill
      EXPECT_TRUE(output.write(bytesOf("text")).ok());
      EXPECT_TRUE(output.writeLineEnd().ok());
      EXPECT_TRUE(output.writeRepeated('x', 0).ok());
      EXPECT_TRUE(output.writeLineEnd().ok());
    }
    EXPECT_TRUE(writer.close().ok());
    EXPECT_EQ(scratch.read("out.txt"), std::string(600, ' ') + std::string(70, '-') + "text" + lineEnd + lineEnd);
  }
}

// A writer that is not open fails every write that has bytes, and its
// close, at the caller's site.
TEST_F(TextWriterTest, AClosedWriterStopsAtTheSite) {
  const lines::CheckSite site("tool.cpp", 23);
  const InputBytes input("x");
  const struct {
    const char* name;
    Outcome<void> (*write)(LineOutput&, lines::PaddedBytes, lines::CheckSite);
  } writes[] = {
      {"write", [](LineOutput& o, lines::PaddedBytes b, lines::CheckSite s) { return o.write(b.view(), s); }},
      {"writeLine", [](LineOutput& o, lines::PaddedBytes b, lines::CheckSite s) { return o.writeLine(b.view(), s); }},
      {"writeLineEnd", [](LineOutput& o, lines::PaddedBytes, lines::CheckSite s) { return o.writeLineEnd(s); }},
      {"writeRepeated", [](LineOutput& o, lines::PaddedBytes, lines::CheckSite s) { return o.writeRepeated(' ', 3, s); }},
      {"writeFromInput", [](LineOutput& o, lines::PaddedBytes b, lines::CheckSite s) { return o.writeFromInput(b, s); }},
      {"writeLineFromInput",
       [](LineOutput& o, lines::PaddedBytes b, lines::CheckSite s) { return o.writeLineFromInput(b, s); }},
  };
  const auto expectStop = [&](const Outcome<void>& done, Code code) {
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.failure().code, code);
    ASSERT_TRUE(done.failure().place.has_value());
    EXPECT_EQ(done.failure().place->segment, lines::ErrorPlace::of(site).segment);
    EXPECT_EQ(done.failure().place->offset, 23);
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    TextWriter writer;
    LineOutput output(writer);
    expectStop(w.write(output, input.bytes(), site), Code::notOpenForWriting);
  }
  TextWriter writer;
  expectStop(writer.close(site), Code::notOpen);
  expectStop(writer.truncate(site), Code::notOpenForWriting);
}

TEST_F(TextWriterTest, OpenFailuresGiveTheirCodes) {
  struct Case {
    std::string name;
    Code code;
  };
  std::vector<Case> cases = {
      {scratch.path("no-folder/out.txt"), Code::pathNotFound},
      {scratch.path(""), Code::accessDenied},
  };
  if (geteuid() != 0) {  // root may write a read-only file
    const std::string readOnly = scratch.write("read-only.txt", "x");
    chmod(readOnly.c_str(), 0444);
    cases.push_back({readOnly, Code::accessDenied});
  }
  const lines::CheckSite site("tool.cpp", 31);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextWriter writer;
    const Outcome<void> opened = writer.open(c.name.c_str(), site);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.failure().code, c.code);
    ASSERT_TRUE(opened.failure().place.has_value());
    EXPECT_EQ(opened.failure().place->offset, 31);
    EXPECT_FALSE(writer.isOpen());
  }
}

// Before the first write a file's writer has no buffer, and a device's
// never has one: the output has no room, and an empty text (a piece of a
// long line of spaces, say) must not be copied into it.
TEST_F(TextWriterTest, AnEmptyTextGoesNowhereWhereThereIsNoRoom) {
  for (const char* name : {out(), "/dev/null"}) {
    SCOPED_TRACE(name);
    TextWriter writer;
    create(writer, name);
    {
      LineOutput output(writer);
      EXPECT_TRUE(output.writeFromInput({}).ok());
      EXPECT_TRUE(output.writeRepeated(' ', 0).ok());
      EXPECT_TRUE(output.write({}).ok());
      EXPECT_TRUE(output.writeLineFromInput({}).ok());
    }
    EXPECT_TRUE(writer.close().ok());
  }
  EXPECT_EQ(scratch.read("out.txt"), "\r\n");
}

TEST_F(TextWriterTest, ADeviceIsWrittenAtEveryOperation) {
  TextWriter writer;
  ASSERT_TRUE(writer.open("/dev/full").ok());
  {
    LineOutput output(writer);
    const Outcome<void> written = output.writeLine(bytesOf("x"));
    ASSERT_FALSE(written.ok()) << "the failure shows at once, not at the close";
    EXPECT_EQ(written.failure().code, Code::diskFull);
    EXPECT_TRUE(written.failure().place.has_value());
  }
  EXPECT_TRUE(writer.close().ok());
}

// One LineOutput at a time writes a writer; one after another may.
TEST_F(TextWriterTest, AWriterIsLentToOneOutputAtATime) {
  TextWriter writer;
  create(writer, out());
  {
    LineOutput first(writer);
    EXPECT_TRUE(first.writeLine(bytesOf("one")).ok());
  }
  {
    LineOutput second(writer);
    EXPECT_TRUE(second.writeLine(bytesOf("two")).ok());
  }
  EXPECT_TRUE(writer.close().ok());
  EXPECT_EQ(scratch.read("out.txt"), "one\r\ntwo\r\n");
}

TEST_F(TextWriterTest, ASecondOutputOfALentWriterIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "a second output at once is caught by an assert, which this build leaves out";
#else
  TextWriter lent;
  EXPECT_DEATH(
      {
        LineOutput first(lent);
        LineOutput second(lent);
      },
      "one LineOutput writes a writer at a time");
#endif
}

}  // namespace
