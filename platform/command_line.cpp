// SPDX-License-Identifier: MIT
#include "platform/command_line.h"

#include <algorithm>
#include <cstring>

namespace platform {

CommandLine::CommandLine(int argc, const char* const* argv)
    : elements_(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv) {}

ByteView CommandLine::argument(int index) const {
  const char* element = name(index);
  return {reinterpret_cast<const Byte*>(element), std::strlen(element)};
}

const char* CommandLine::name(int index) const {
  if (index < 1 || index > count()) return "";
  return elements_[static_cast<std::size_t>(index - 1)];
}

bool isBlank(ByteView text) {
  return std::none_of(text.begin(), text.end(), [](Byte b) { return b > 32; });
}

}  // namespace platform
