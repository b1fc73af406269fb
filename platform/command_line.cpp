// SPDX-License-Identifier: MIT
#include "platform/command_line.h"

#include <algorithm>
#include <cstring>

namespace platform {

CommandLine::CommandLine(int argc, const char* const* argv)
    : elements_(argc > 1 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
                         : std::span<const char* const>()) {}

ByteView CommandLine::argument(int index) const {
  const char* element = name(index);
  return {reinterpret_cast<const Byte*>(element), std::strlen(element)};
}

const char* CommandLine::name(int index) const {
  if (index < 1 || index > count()) return "";
  return elements_[static_cast<std::size_t>(index - 1)];
}

CommandLine CommandLine::from(int first) const {
  const auto skipped = static_cast<std::size_t>(std::clamp(first - 1, 0, count()));
  return CommandLine(elements_.subspan(skipped));
}

bool isBlank(ByteView text) {
  return std::none_of(text.begin(), text.end(), [](Byte b) { return b > 32; });
}

}  // namespace platform
