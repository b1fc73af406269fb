// zeltu5 through the real frame: lines longer than n broken at the last
// space among their first n characters (or, failing one, at the first space
// after them), the break space dropped; an empty line ahead of each line
// when the option is on.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

void breakLine(std::string rest, std::size_t n, std::vector<std::string>& out) {
  while (rest.size() > n) {
    std::size_t at = n > 0 ? rest.rfind(' ', n - 1) : std::string::npos;
    if (at == std::string::npos) at = rest.find(' ', n);
    if (at == std::string::npos) break;
    out.push_back(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  out.push_back(rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t choice = data[0];
  const std::size_t n = data[1];
  const bool emptyLines = (choice & 0x40) != 0;
  std::vector<std::string> model;
  for (const std::string& line : fuzz::modelLines(data + 2, size - 2)) {
    if (emptyLines) model.emplace_back();
    breakLine(line, n, model);
  }
  const std::string input = fuzz::provideInput(data + 2, size - 2, (choice & 0x80) != 0);
  const std::vector<std::string> settings = {std::to_string(n), emptyLines ? "/y" : "/n"};
  if (fuzz::runTool(input, settings, fuzz::smallSizes(choice)) != 0) __builtin_trap();
  fuzz::expectEqual(fuzz::readOutput(), fuzz::joinWithCrLf(model));
  return 0;
}
