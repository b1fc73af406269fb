// SPDX-License-Identifier: MIT
#include "platform/command_line.h"

#include <algorithm>
#include <cstring>

namespace platform {

ByteView CommandLine::argument(int index) const {
  // Out of range, name gives "", so the view is empty and strlen never meets a null pointer.
  const char* element = name(index);
  return {reinterpret_cast<const Byte*>(element), std::strlen(element)};
}

const char* CommandLine::name(int index) const {
  if (index < 1 || index > count()) return "";
  return words_[index - 1];
}

// An empty text is blank too; Byte is unsigned, so bytes from 128 up count as text.
bool isBlank(ByteView text) {
  return std::none_of(text.begin(), text.end(), [](Byte b) { return b > 32; });
}

ByteView lastComponentOf(ByteView name) {
  const auto separates = [](Byte byte) { return isNameSeparator(byte); };
  std::size_t end = name.size();
  while (end > 1 && separates(name[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !separates(name[start - 1])) --start;
  return name.subspan(start, end - start);
}

}  // namespace platform
