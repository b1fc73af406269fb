// SPDX-License-Identifier: MIT
// zeltu1 through the real frame: an empty line ahead of every line that
// begins with a space, every line copied.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < fuzz::runOptionBytes) return 0;
  const fuzz::RunOptions options = fuzz::runOptions(data[0], data[1]);
  const std::string text = fuzz::runText(options, data + fuzz::runOptionBytes, size - fuzz::runOptionBytes);
  std::vector<std::string> model;
  for (const std::string& line : fuzz::modelLines(text, options.form)) {
    if (!line.empty() && line.front() == ' ') model.emplace_back();
    model.push_back(line);
  }
  fuzz::expectToolGives(options, text, {}, model);
  return 0;
}
