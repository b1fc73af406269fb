// SPDX-License-Identifier: MIT
// Arbitrary bytes through the line reader, from a disk file or a pipe, with
// small reads: the lines must be those of the model. Lines are read into two
// variables in turn, and each is checked again after the next read, so
// that a line must keep its bytes while the reader moves on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/io_status.h"
#include "frame/lines/text_reader.h"
#include "fuzz_support.h"

namespace {

std::string textOf(const frame::TextLine& line) {
  return {reinterpret_cast<const char*>(line.data()), line.length()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const fuzz::RunOptions options = fuzz::runOptions(data[0]);
  ++data;
  --size;
  const std::vector<std::string> expected = fuzz::modelLines(data, size, options.unixText);

  const std::string name = fuzz::provideInput(data, size, options.asPipe);
  frame::TextReader reader(options.settings, options.unixText ? frame::LineEnds::unix : frame::LineEnds::dos);
  reader.open(name.c_str());
  if (frame::ioResult() != 0) std::abort();

  frame::TextLine lines[2], past;
  std::size_t count = 0;
  while (!reader.atEnd()) {
    if (count == expected.size()) std::abort();  // more lines than the model has
    frame::TextLine& line = lines[count % 2];
    reader.readLine(line);
    fuzz::expectEqual(textOf(line), expected[count]);
    if (count > 0) fuzz::expectEqual(textOf(lines[(count - 1) % 2]), expected[count - 1]);
    ++count;
  }
  if (count != expected.size() || frame::ioResult() != 0) std::abort();
  reader.readLine(past);
  if (!past.empty() || !reader.atEnd()) std::abort();  // past the end: empty lines, no status
  reader.close();
  if (count > 0) fuzz::expectEqual(textOf(lines[(count - 1) % 2]), expected[count - 1]);
  fuzz::releaseInput();
  if (frame::ioResult() != 0) std::abort();
  return 0;
}
