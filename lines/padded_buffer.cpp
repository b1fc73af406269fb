// SPDX-License-Identifier: MIT
#include "lines/padded_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lines {

PaddedBuffer::~PaddedBuffer() { std::free(storage_); }

bool PaddedBuffer::allocate(std::size_t capacity) {
  // The data is aligned to a cache line: the kernel copies into and out of
  // a buffer that stands a few bytes off a page's alignment many times
  // slower on some machines.
  auto* storage = static_cast<Byte*>(std::calloc(1, spareBefore + alignment - 1 + capacity + spareBehind));
  if (storage == nullptr) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(storage + spareBefore);
  Byte* data = storage + spareBefore + (alignment - address % alignment) % alignment;
  if (data_ != nullptr) std::memcpy(data, data_, std::min(capacity, capacity_));
  std::free(storage_);
  storage_ = storage;
  data_ = data;
  capacity_ = capacity;
  return true;
}

}  // namespace lines
