// SPDX-License-Identifier: MIT
// zeltu1 through the real frame: an empty line ahead of every line that
// begins with a space, every line copied.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const fuzz::RunOptions options = fuzz::runOptions(data[0]);
  std::vector<std::string> model;
  for (const std::string& line : fuzz::modelLines(data + 1, size - 1, options.unixText)) {
    if (!line.empty() && line.front() == ' ') model.emplace_back();
    model.push_back(line);
  }
  fuzz::expectToolGives(options, data + 1, size - 1, {}, model);
  return 0;
}
