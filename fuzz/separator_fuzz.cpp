// zeltu1 through the real frame: an empty line ahead of every line that
// begins with a space, every line copied.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  std::vector<std::string> model;
  for (const std::string& line : fuzz::modelLines(data + 1, size - 1)) {
    if (!line.empty() && line.front() == ' ') model.emplace_back();
    model.push_back(line);
  }
  const std::string input = fuzz::provideInput(data + 1, size - 1, (choice & 0x80) != 0);
  if (fuzz::runTool(input, {}, fuzz::smallSizes(choice)) != 0) __builtin_trap();
  fuzz::expectEqual(fuzz::readOutput(), fuzz::joinWithCrLf(model));
  return 0;
}
