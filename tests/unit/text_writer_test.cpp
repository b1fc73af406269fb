#include "frame/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "scratch.h"

namespace {

using frame::TextWriter;

constexpr std::size_t bufferSize = frame::BufferSizes{}.writeBuffer;

class TextWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { frame::ioResult(); }
  void TearDown() override { frame::ioResult(); }
  ScratchFolder scratch;
};

TEST_F(TextWriterTest, WritesTheBytesOfEachLineThenCrLf) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string file;
  } cases[] = {
      {"nothing", {}, ""},
      {"one empty line", {""}, "\r\n"},
      {"bytes untranslated", {"a\nb\x1a\xff", "\x8f\xe0"}, "a\nb\x1a\xff\r\n\x8f\xe0\r\n"},
      {"long line", {std::string(bufferSize + 7, 'q')}, std::string(bufferSize + 7, 'q') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextWriter writer;
    writer.create(bytesOf(scratch.path("out.txt")));
    for (const std::string& line : c.lines) writer.writeLine(bytesOf(line));
    writer.close();
    EXPECT_EQ(frame::ioResult(), 0);
    EXPECT_EQ(scratch.read("out.txt"), c.file);
  }
}

TEST_F(TextWriterTest, WriteAndWriteCharAddNoLineEnd) {
  TextWriter writer;
  writer.create(bytesOf(scratch.path("out.txt")));
  writer.write(bytesOf("ab"));
  writer.writeChar('c');
  writer.writeLine(bytesOf("d"));
  writer.close();
  EXPECT_EQ(scratch.read("out.txt"), "abcd\r\n");
}

TEST_F(TextWriterTest, CreateEmptiesAnExistingFile) {
  scratch.write("out.txt", "old content that must go");
  TextWriter writer;
  writer.create(bytesOf(scratch.path("out.txt")));
  EXPECT_EQ(scratch.read("out.txt"), "");
  writer.close();
  EXPECT_EQ(frame::ioResult(), 0);
}

TEST_F(TextWriterTest, AnEndWithoutCloseKeepsOnlyTheFullBlocks) {
  const struct {
    std::size_t bytes;
    std::size_t kept;
  } cases[] = {
      {100, 0},
      {128, 128},
      {300, 256},
      {bufferSize + 200, bufferSize + 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string content;
    for (std::size_t i = 0; content.size() < c.bytes; ++i) content += static_cast<char>('a' + i % 26);
    {
      TextWriter writer;
      writer.create(bytesOf(scratch.path("out.txt")));
      writer.write(bytesOf(content));
    }  // the end of a run
    EXPECT_EQ(scratch.read("out.txt"), content.substr(0, c.kept));
  }
}

TEST_F(TextWriterTest, APendingStatusSilencesWriting) {
  TextWriter writer;
  writer.create(bytesOf(scratch.path("out.txt")));
  writer.writeLine(bytesOf("kept"));
  frame::storeStatus(6);
  writer.writeLine(bytesOf("dropped"));
  writer.write(bytesOf("dropped"));
  EXPECT_EQ(frame::ioResult(), 6);
  writer.close();
  EXPECT_EQ(scratch.read("out.txt"), "kept\r\n");
}

TEST_F(TextWriterTest, AClosedWriterStoresItsCodes) {
  TextWriter writer;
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
  std::vector<Case> cases = {
      {scratch.path("no-folder/out.txt"), 3},
      {scratch.path(""), 5},
  };
  if (geteuid() != 0) {  // root may write a read-only file
    const std::string readOnly = scratch.write("read-only.txt", "x");
    chmod(readOnly.c_str(), 0444);
    cases.push_back({readOnly, 5});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextWriter writer;
    writer.create(bytesOf(c.name));
    EXPECT_EQ(frame::ioResult(), c.code);
    EXPECT_FALSE(writer.isOpen());
  }
}

TEST_F(TextWriterTest, ADeviceIsWrittenAtEveryOperation) {
  TextWriter writer;
  writer.create(bytesOf(std::string("/dev/full")));
  ASSERT_EQ(frame::ioResult(), 0);
  writer.writeLine(bytesOf("x"));
  EXPECT_EQ(frame::ioResult(), 101) << "the failure shows at once, not at the close";
  writer.close();
  EXPECT_EQ(frame::ioResult(), 0);
}

}  // namespace
