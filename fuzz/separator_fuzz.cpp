// SPDX-License-Identifier: MIT
// zeltu1 through the real frame: an empty line ahead of every line that
// begins with a space, every line copied.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<fuzz::RunInput> input = fuzz::runInput(data, size, 0);
  if (!input) return 0;
  const fuzz::RunOptions& options = input->options;
  const std::string& text = input->text;
  std::vector<std::string> model;
  for (const std::string& line : fuzz::modelLines(text, options.form)) {
    if (!line.empty() && line.front() == ' ') model.emplace_back();
    model.push_back(line);
  }
  fuzz::expectToolGives(options, text, {}, model);
  return 0;
}
