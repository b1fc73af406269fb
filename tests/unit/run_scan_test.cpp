// SPDX-License-Identifier: MIT
// The fast path's scan against a line-by-line model of it, for every set
// of instructions, and the reader's runs against the line step: with a line
// step that copies its line, any run must give back the text as it was.
#include "frame/run_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frame/text_reader.h"
#include "frame/text_writer.h"
#include "scratch.h"

namespace {

using frame::LineEnds;
using frame::LineStarts;
using frame::ScanResult;
using platform::Byte;
using platform::ByteView;

bool notAllSpaces(ByteView line) {
  for (const Byte b : line)
    if (b != ' ') return true;
  return false;
}

struct Look {
  const char* name;
  LineStarts starts;
  frame::KeepLine keep;
};
const Look looks[] = {
    {"no look", {}, nullptr},
    {"lines beginning with a space", {.byte = ' '}, nullptr},
    {"empty lines", {.empty = true}, nullptr},
    {"spaces and empty lines, kept unless all spaces", {.byte = ' ', .empty = true}, notAllSpaces},
};

// Texts of the bytes that matter, mostly letters, with long lines now and
// then so that lines cross blocks of 64.
std::string randomText(std::mt19937& random, std::size_t length) {
  static const char rare[] = {'\r', '\n', ' ', '\x1a'};
  std::string text;
  std::uniform_int_distribution<int> pick(0, 99);
  const int letterShare = std::uniform_int_distribution<int>(40, 97)(random);
  while (text.size() < length) {
    const int p = pick(random);
    text += p < letterShare ? static_cast<char>('a' + p % 3) : rare[p % 4];
  }
  return text;
}

// What one scan must do, line by line.
ScanResult modelScan(const std::string& data, std::size_t room, LineEnds ends, const Look& look) {
  const bool dos = ends == LineEnds::dos;
  const char lineEnd = dos ? '\r' : '\n';
  std::size_t taken = 0;
  for (;;) {
    if (taken == data.size()) return {taken, ScanResult::Stop::dataUsedUp};
    const std::size_t end = data.find(lineEnd, taken);
    const bool looked = (look.starts.byte >= 0 && data[taken] == look.starts.byte) || (look.starts.empty && end == taken);
    if (looked && look.keep == nullptr) return {taken, ScanResult::Stop::lineStep};
    if (end == std::string::npos || (dos && end + 1 == data.size())) return {taken, ScanResult::Stop::dataUsedUp};
    const bool native = dos ? data[end + 1] == '\n' : end == taken || data[end - 1] != '\r';
    const std::size_t next = end + (dos ? 2 : 1);
    if (next > room) return {taken, ScanResult::Stop::roomUsedUp};
    if (!native) return {taken, ScanResult::Stop::lineStep};
    const ByteView line(reinterpret_cast<const Byte*>(data.data()) + taken, end - taken);
    if (looked && !look.keep(line)) return {taken, ScanResult::Stop::lineStep};
    taken = next;
  }
}

using ScanFunction = ScanResult (*)(const frame::ScanRequest&);

std::vector<std::pair<const char*, ScanFunction>> scans() {
  std::vector<std::pair<const char*, ScanFunction>> all = {{"baseline", frame::scanRunBaseline}};
#if defined(ZELTU_HAVE_AVX2_SCAN)
  if (frame::processorHasAvx2()) all.push_back({"AVX2", frame::scanRunAvx2});
#endif
  return all;
}

TEST(RunScan, EveryScanDoesWhatTheModelSays) {
  std::mt19937 random(866);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomText(random, std::uniform_int_distribution<std::size_t>(0, 400)(random));
    const std::size_t room = std::uniform_int_distribution<std::size_t>(1, 450)(random);
    // The scan reads a little before and past the data: spare bytes around
    // it, none of them a CR before it.
    std::vector<Byte> input(frame::scanSpareBefore + text.size() + frame::scanSpare, 'z');
    std::copy(text.begin(), text.end(), input.begin() + frame::scanSpareBefore);
    const Byte* const from = input.data() + frame::scanSpareBefore;
    for (const LineEnds ends : {LineEnds::dos, LineEnds::unix}) {
      for (const Look& look : looks) {
        const ScanResult expected = modelScan(text, room, ends, look);
        for (const auto& [name, scan] : scans()) {
          SCOPED_TRACE(std::string(name) + ", " + look.name + (ends == LineEnds::dos ? ", DOS" : ", Unix") +
                       ", room " + std::to_string(room) + ", round " + std::to_string(round));
          std::vector<Byte> output(room + frame::scanSpare, 0);
          const ScanResult got = scan({from, from + text.size(), output.data(), room, ends, look.starts, look.keep});
          ASSERT_EQ(got.bytes, expected.bytes) << ::testing::PrintToString(text);
          EXPECT_EQ(std::string(output.begin(), output.begin() + static_cast<long>(got.bytes)), text.substr(0, got.bytes));
          // A line that needs the step stops the scan; one that does not end
          // within the data stops it with either of the other stops, which
          // tell the caller to go on with more data or room. A line that
          // ends past the room may be told either way.
          if (expected.stop == ScanResult::Stop::lineStep) {
            EXPECT_EQ(got.stop, ScanResult::Stop::lineStep);
          } else if (expected.stop == ScanResult::Stop::dataUsedUp) {
            EXPECT_NE(got.stop, ScanResult::Stop::lineStep);
          }
        }
      }
    }
  }
}

// The lines of a text as the reader cuts them, and whether each ends with
// exactly the line end the writer writes.
struct ModelLine {
  std::string text;
  bool nativeEnd;
};
std::vector<ModelLine> modelLines(std::string text, LineEnds ends) {
  std::vector<ModelLine> lines;
  const bool dos = ends == LineEnds::dos;
  if (dos) text = text.substr(0, text.find('\x1a'));
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(dos ? '\r' : '\n', at);
    if (end == std::string::npos) {
      lines.push_back({text.substr(at), false});
      break;
    }
    if (dos) {
      const bool lf = end + 1 < text.size() && text[end + 1] == '\n';
      lines.push_back({text.substr(at, end - at), lf});
      at = end + (lf ? 2 : 1);
    } else {
      const bool cr = end > at && text[end - 1] == '\r';
      lines.push_back({text.substr(at, end - (cr ? 1 : 0) - at), !cr});
      at = end + 1;
    }
  }
  return lines;
}

TEST(RunScan, RunsAndLineStepsTogetherGiveEveryLineOnce) {
  ScratchFolder scratch;
  std::mt19937 random(1251);
  const std::size_t readChunks[] = {1, 3, 63, 64, 65, 200, 128 * 1024};
  const std::size_t writeBuffers[] = {128, 256, 640, 128 * 1024};
  for (int round = 0; round < 120; ++round) {
    const std::string text = randomText(random, std::uniform_int_distribution<std::size_t>(0, 3000)(random));
    const std::string input = scratch.write("in.txt", text);
    for (const LineEnds ends : {LineEnds::dos, LineEnds::unix}) {
      const std::vector<ModelLine> lines = modelLines(text, ends);
      std::string whole;
      for (const ModelLine& line : lines) whole += line.text + (ends == LineEnds::dos ? "\r\n" : "\n");
      for (const Look& look : looks) {
        const std::size_t readChunk = readChunks[static_cast<std::size_t>(round) % std::size(readChunks)];
        const std::size_t writeBuffer = writeBuffers[static_cast<std::size_t>(round / 7) % std::size(writeBuffers)];
        SCOPED_TRACE(std::string(look.name) + (ends == LineEnds::dos ? ", DOS" : ", Unix") + ", reads of " +
                     std::to_string(readChunk) + ", buffer " + std::to_string(writeBuffer) + ", round " +
                     std::to_string(round));
        frame::TextReader reader({.readChunk = readChunk}, ends);
        frame::TextWriter writer({.writeBuffer = writeBuffer}, ends);
        reader.open(input.c_str());
        writer.create(scratch.path("out.txt").c_str());
        std::vector<std::string> stepped;
        frame::TextLine line;
        for (;;) {
          reader.copyRun(writer, look.starts, look.keep);
          if (reader.atEnd()) break;
          reader.readLine(line);
          stepped.push_back(textOf(line));
          writer.writeLine(line);
        }
        reader.close();
        writer.close();
        ASSERT_EQ(frame::ioResult(), 0);
        ASSERT_EQ(scratch.read("out.txt"), whole);
        // With a buffer of full size no line here is too long for the
        // writer's room: exactly the lines that need the step took it.
        if (writeBuffer < 128 * 1024) continue;
        std::vector<std::string> needed;
        for (const ModelLine& l : lines) {
          const bool looked = (look.starts.byte >= 0 && !l.text.empty() && l.text[0] == look.starts.byte) ||
                              (look.starts.empty && l.text.empty());
          const ByteView bytes(reinterpret_cast<const Byte*>(l.text.data()), l.text.size());
          if (!l.nativeEnd || (looked && (look.keep == nullptr || !look.keep(bytes)))) needed.push_back(l.text);
        }
        EXPECT_EQ(stepped, needed);
      }
    }
  }
}

}  // namespace
