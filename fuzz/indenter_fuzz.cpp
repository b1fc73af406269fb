// SPDX-License-Identifier: MIT
// zeltu4 through the real frame: a line of spaces only (or none) becomes an
// empty line, and the line after it (an empty one at the end of the input)
// gets exactly the indent in place of its leading spaces.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const fuzz::RunOptions options = fuzz::runOptions(data[0]);
  const std::size_t width = data[1];
  const std::vector<std::string> lines = fuzz::modelLines(data + 2, size - 2, options.unixText);
  std::vector<std::string> model;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(' ') != std::string::npos) {
      model.push_back(lines[i]);
      continue;
    }
    const std::string next = i + 1 < lines.size() ? lines[++i] : "";
    const std::size_t text = next.find_first_not_of(' ');
    model.emplace_back();
    model.push_back(std::string(width, ' ') + (text == std::string::npos ? "" : next.substr(text)));
  }
  // The width as a number text, sometimes written the long way round.
  const std::string argument = (data[0] & 0x40) ? std::to_string(static_cast<int>(width) - 256) : std::to_string(width);
  fuzz::expectToolGives(options, data + 2, size - 2, {argument}, model);
  return 0;
}
