// SPDX-License-Identifier: MIT
// zeltu4 through the real frame: a line of spaces only (or none) becomes an
// empty line, and the line after it (an empty one at the end of the input)
// gets exactly the indent in place of its leading spaces.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<fuzz::RunInput> input = fuzz::runInput(data, size, 1);
  if (!input) return 0;
  const auto& [options, parameters, text] = *input;
  const std::size_t width = parameters[0];
  const std::vector<std::string> lines = fuzz::modelLines(text, options.form);
  std::vector<std::string> model;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(' ') != std::string::npos) {
      model.push_back(lines[i]);
      continue;
    }
    const std::string next = i + 1 < lines.size() ? lines[++i] : "";
    const std::size_t first = next.find_first_not_of(' ');
    model.emplace_back();
    model.push_back(std::string(width, ' ') + (first == std::string::npos ? "" : next.substr(first)));
  }
  // The width as a number text, sometimes written the long way round.
  const std::string argument = (data[0] & 0x40) ? std::to_string(static_cast<int>(width) - 256) : std::to_string(width);
  fuzz::expectToolGives(options, text, {argument}, model);
  return 0;
}
