// SPDX-License-Identifier: MIT
#include "frame/line_operations.h"

#include <algorithm>

namespace frame {

void storeTruncated(TextLine& destination, ByteView source, std::size_t capacity) {
  destination.assign(source.first(std::min(source.size(), capacity)));
}

ByteView substring(ByteView text, std::ptrdiff_t index, std::ptrdiff_t count) {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  if (index < 1) index = 1;
  if (index > length || count <= 0) return {};
  const std::ptrdiff_t taken = std::min(count, length - index + 1);
  return text.subspan(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(taken));
}

void erase(TextLine& text, std::ptrdiff_t index, std::ptrdiff_t count) {
  if (count <= 0) return;
  const auto length = static_cast<std::ptrdiff_t>(text.length());
  const ByteView head = substring(text, 1, index - 1);
  const ByteView tail = count > length - index ? ByteView{} : substring(text, index + count, length);
  // The head is a prefix of the text itself, so only the tail moves.
  if (!tail.empty()) std::memmove(text.data() + head.size(), tail.data(), tail.size());
  text.truncate(head.size() + tail.size());
}

void concat(TextLine& destination, ByteView a, ByteView b) {
  // Either part may be the destination itself, so the join is built apart.
  TextLine joined;
  joined.append(a.data(), a.size());
  joined.append(b.data(), b.size());
  destination.swap(joined);
}

bool equals(ByteView a, ByteView b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace frame
