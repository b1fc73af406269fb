// SPDX-License-Identifier: MIT
// zeltu2 through the real frame: a run of k empty lines becomes k - 1 before
// a line with text, and k - 1 but at least 1 at the end of the input.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < fuzz::runOptionBytes) return 0;
  const fuzz::RunOptions options = fuzz::runOptions(data[0], data[1]);
  const std::string text = fuzz::runText(options, data + fuzz::runOptionBytes, size - fuzz::runOptionBytes);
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
