// SPDX-License-Identifier: MIT
#include "frame/lines/text_line.h"

#include <cstdlib>
#include <limits>

#include "frame/io_status.h"
#include "platform/error_codes.h"

namespace frame {

TextLine::~TextLine() { std::free(bytes_); }

void TextLine::grow(std::size_t more) {
  constexpr std::size_t limit = std::numeric_limits<std::size_t>::max() / 2;
  // Capping the sum at half of size_t's range lets the doubling below reach it before wanted could
  // wrap to 0 and loop for ever.
  if (more > limit - length_) errorStop(platform::code::outOfMemory);
  // Capacities are 256 times a power of two: an empty line asked for 300 bytes gets 512.
  std::size_t wanted = capacity_ < 256 ? 256 : capacity_;
  while (wanted < length_ + more) wanted *= 2;
  // The block may move, so pointers and views taken earlier no longer hold.
  auto* bigger = static_cast<Byte*>(std::realloc(bytes_, wanted));
  if (bigger == nullptr) errorStop(platform::code::outOfMemory);
  bytes_ = bigger;
  capacity_ = wanted;
}

void TextLine::swap(TextLine& other) {
  std::swap(bytes_, other.bytes_);
  std::swap(length_, other.length_);
  std::swap(capacity_, other.capacity_);
}

}  // namespace frame
