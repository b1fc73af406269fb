// SPDX-License-Identifier: MIT
// zeltu2 through the real frame: a run of k empty lines becomes k - 1 before
// a line with text, and k - 1 but at least 1 at the end of the input.
#include <algorithm>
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
  std::size_t run = 0;
  for (const std::string& line : fuzz::modelLines(text, options.form)) {
    if (line.empty()) {
      ++run;
      continue;
    }
    if (run > 1) model.insert(model.end(), run - 1, "");
    run = 0;
    model.push_back(line);
  }
  if (run > 0) model.insert(model.end(), std::max<std::size_t>(run - 1, 1), "");
  fuzz::expectToolGives(options, text, {}, model);
  return 0;
}
