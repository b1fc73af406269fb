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
  const std::size_t size = spareBefore + alignment - 1 + capacity + spareBehind;
  auto* storage = static_cast<Byte*>(std::malloc(size));
  if (storage == nullptr) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(storage + spareBefore);
  Byte* data = storage + spareBefore + (alignment - address % alignment) % alignment;
  // The spare bytes are zeros; the data's bytes are its owner's to fill.
  std::memset(storage, 0, static_cast<std::size_t>(data - storage));
  std::memset(data + capacity, 0, static_cast<std::size_t>(storage + size - (data + capacity)));
  if (data_ != nullptr) std::memcpy(data, data_, std::min(capacity, capacity_));
  std::free(storage_);
  storage_ = storage;
  data_ = data;
  capacity_ = capacity;
  return true;
}

}  // namespace lines
