// SPDX-License-Identifier: MIT
#include "frame/lines/text_writer.h"

#include "frame/lines/line_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "scratch.h"

namespace {

using frame::LineEnds;
using frame::TextWriter;

// Tests TextWriter, and the LineOutput that works on top of it, by reading back the files they
// leave. The writer gathers bytes in a buffer and close() writes out the rest; a writer destroyed
// without close() leaves only whole blocks of 128 bytes in the file. Failures go into the shared
// status, and while a code is pending writes are dropped until ioResult takes it. The fixture
// therefore takes the status before and after a test.
constexpr std::size_t bufferSize = frame::LineFileSettings{}.writeBuffer;

// The alphabet repeats every 26 letters and 128 is not a multiple of 26, so a block lost or out of
// place changes the text.
std::string letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

class TextWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { frame::ioResult(); }
  void TearDown() override { frame::ioResult(); }
  const char* out() { return outName.c_str(); }

  ScratchFolder scratch;
  // Must stay below scratch: members are initialized in the order they are declared, and this one
  // calls scratch.path().
  std::string outName = scratch.path("out.txt");
};

TEST_F(TextWriterTest, WritesTheBytesOfEachLineThenItsLineEnd) {
  // Several lines are built from the default buffer size, so that they cannot fit into one buffer
  // and their line end still has to follow the last byte.
  const struct {
    const char* name;
    LineEnds ends;
    std::vector<std::string> lines;
    std::string file;
  } cases[] = {
      {"nothing", LineEnds::dos, {}, ""},
      {"one empty line", LineEnds::dos, {""}, "\r\n"},
      {"bytes untranslated", LineEnds::dos, {"a\nb\x1a\xff", "\x8f\xe0"}, "a\nb\x1a\xff\r\n\x8f\xe0\r\n"},
      {"long line", LineEnds::dos, {letters(bufferSize + 7)}, letters(bufferSize + 7) + "\r\n"},
      {"Unix texts end lines with LF", LineEnds::unix, {"a\rb", ""}, "a\rb\n\n"},
      {"long Unix line", LineEnds::unix, {letters(3 * bufferSize)}, letters(3 * bufferSize) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextWriter writer({}, c.ends);
    writer.create(out());
    for (const std::string& line : c.lines) writer.writeLine(bytesOf(line));
    writer.close();
    EXPECT_EQ(frame::ioResult(), 0);
    EXPECT_EQ(scratch.read("out.txt"), c.file);
  }
}

TEST_F(TextWriterTest, WriteAndWriteCharAddNoLineEnd) {
  TextWriter writer;
  writer.create(out());
  writer.write(bytesOf("ab"));
  writer.writeChar('c');
  writer.writeLine(bytesOf("d"));
  writer.close();
  EXPECT_EQ(scratch.read("out.txt"), "abcd\r\n");
}

TEST_F(TextWriterTest, CreateEmptiesAnExistingFileAndOpenKeepsIt) {
  scratch.write("out.txt", "old content");
  TextWriter writer;
  writer.open(out());
  // The file is read while the writer is still open, which shows that open() itself does not
  // truncate. After empty() it is read again before the close, so the truncation has to happen at
  // once.
  EXPECT_EQ(scratch.read("out.txt"), "old content") << "open alone leaves the bytes";
  writer.empty();
  EXPECT_EQ(scratch.read("out.txt"), "");
  writer.close();
  scratch.write("out.txt", "old content");
  writer.create(out());
  EXPECT_EQ(scratch.read("out.txt"), "");
  writer.close();
  EXPECT_EQ(frame::ioResult(), 0);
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
  };
  for (const auto& c : cases) {
    std::size_t total = 0;
    for (const std::size_t piece : c.pieces) total += piece;
    SCOPED_TRACE(std::to_string(c.writeBuffer) + " " + std::to_string(total));
    const std::string content = letters(total);
    {
      // The inner block ends the writer's life without close(), before the file is read.
      TextWriter writer({.writeBuffer = c.writeBuffer});
      writer.create(out());
      std::size_t at = 0;
      for (const std::size_t piece : c.pieces) {
        // substr gives a temporary that is gone after this statement, so write must be done with
        // the bytes when it returns.
        writer.write(bytesOf(content.substr(at, piece)));
        at += piece;
      }
    }  // the end of a run
    // The part of a block left at the end is lost: 100 bytes leave nothing, 300 leave 256, and 383
    // + 2 = 385 leave 384.
    EXPECT_EQ(scratch.read("out.txt"), content.substr(0, total - total % 128));
  }
}

TEST_F(TextWriterTest, ALineWrittenInPartsEndsWithTheWritersLineEnd) {
  for (const frame::LineEnds ends : {frame::LineEnds::dos, frame::LineEnds::unix}) {
    const std::string lineEnd = ends == frame::LineEnds::dos ? "\r\n" : "\n";
    TextWriter writer({.writeBuffer = 256}, ends);
    writer.create(out());
    writer.writeRepeated(' ', 600);  // more than the buffer and the repeat at a time
    writer.write(bytesOf("text"));
    writer.writeLineEnd();
    // A count of 0 writes nothing, so the line end after it makes an empty line and the file ends
    // with two line ends in a row.
    writer.writeRepeated('x', 0);
    writer.writeLineEnd();
    writer.close();
    EXPECT_EQ(scratch.read("out.txt"), std::string(600, ' ') + "text" + lineEnd + lineEnd);
  }
}

TEST_F(TextWriterTest, APendingStatusSilencesWriting) {
  TextWriter writer;
  writer.create(out());
  // This line is accepted before the code is stored, so it must reach the file although everything
  // up to ioResult is dropped.
  writer.writeLine(bytesOf("kept"));
  frame::storeStatus(6);
  writer.writeLine(bytesOf("dropped"));
  writer.write(bytesOf("dropped"));
  writer.writeRepeated(' ', 3);
  writer.writeLineEnd();
  {
    // The line pass's output too, which fills the buffer itself.
    const std::string input = "dropped" + std::string(TextWriter::copySpare, '\0');
    // The view covers the seven bytes of "dropped" and borrows from input, which is declared first
    // and so outlives the output. The copySpare bytes lie behind the view and are not part of the
    // text.
    const frame::ByteView bytes = bytesOf(input).first(7);
    frame::LineOutput output(writer);
    output.writeLine(bytes);
    output.writeLineFromInput(bytes);
    output.writeFromInput(bytes);
    output.letThrough(bytes.data(), bytes.data() + 7);
    output.release();
  }
  EXPECT_EQ(frame::ioResult(), 6);
  // Closed only after the 6 has been taken, so that the close runs with a clear status.
  writer.close();
  EXPECT_EQ(scratch.read("out.txt"), "kept\r\n");
}

TEST_F(TextWriterTest, AClosedWriterStoresItsCodes) {
  TextWriter writer;
  // Writing to a closed writer stores 105 and closing it stores 103, so the two mistakes can be
  // told apart.
  writer.writeLine(bytesOf("x"));
  EXPECT_EQ(frame::ioResult(), 105);
  writer.close();
  EXPECT_EQ(frame::ioResult(), 103);
}

TEST_F(TextWriterTest, CreateFailuresGiveTheirCodes) {
  struct Case {
    std::string name;
    frame::StatusCode code;
  };
  // A vector and not a fixed array, because the read-only case is added only when the user's
  // rights make it fail.
  std::vector<Case> cases = {
      {scratch.path("no-folder/out.txt"), 3},
      {scratch.path(""), 5},
  };
  if (geteuid() != 0) {  // root may write a read-only file
    const std::string readOnly = scratch.write("read-only.txt", "x");
    // Removing a file needs write permission on its folder, not on the file, so the scratch folder
    // can still be deleted.
    chmod(readOnly.c_str(), 0444);
    cases.push_back({readOnly, 5});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextWriter writer;
    writer.create(c.name.c_str());
    EXPECT_EQ(frame::ioResult(), c.code);
    EXPECT_FALSE(writer.isOpen());
  }
}

// Before the first write a file's writer has no buffer, and a device's
// never has one: the line pass's output has no room, and an empty text
// (a piece of a long line of spaces, say) must not be copied into it.
TEST_F(TextWriterTest, AnEmptyTextGoesNowhereWhereThereIsNoRoom) {
  for (const char* name : {out(), "/dev/null"}) {
    SCOPED_TRACE(name);
    TextWriter writer;
    writer.create(name);
    {
      frame::LineOutput output(writer);
      output.writeFromInput({});
      output.writeRepeated(' ', 0);
      output.letThrough(nullptr, nullptr);
      output.release();
      // An empty line still has its line end. This call, made after release(), is the one that
      // writes something, so the file holds just "\r\n".
      output.writeLineFromInput({});
    }
    writer.close();
    EXPECT_EQ(frame::ioResult(), 0);
  }
  EXPECT_EQ(scratch.read("out.txt"), "\r\n");
}

TEST_F(TextWriterTest, ADeviceIsWrittenAtEveryOperation) {
  TextWriter writer;
  // On Linux this device opens normally and fails writes as if the disk were full, so create gives
  // 0 and the first write gives 101.
  writer.create("/dev/full");
  ASSERT_EQ(frame::ioResult(), 0);
  writer.writeLine(bytesOf("x"));
  EXPECT_EQ(frame::ioResult(), 101) << "the failure shows at once, not at the close";
  writer.close();
  // The failed line is not kept for another try: once the 101 is taken, closing reports nothing
  // more.
  EXPECT_EQ(frame::ioResult(), 0);
}

}  // namespace
