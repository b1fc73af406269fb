#include "platform/command_line.h"

#include <algorithm>
#include <cstring>

namespace platform {

CommandLine::CommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const ByteView element(reinterpret_cast<const Byte*>(argv[i]), std::strlen(argv[i]));
    if (std::any_of(element.begin(), element.end(), [](Byte b) { return b > 32; }))
      arguments_.push_back(element);
  }
}

ByteView CommandLine::argument(int index) const {
  if (index < 1 || index > count()) return {};
  return arguments_[static_cast<std::size_t>(index - 1)];
}

}  // namespace platform
