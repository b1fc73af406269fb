// SPDX-License-Identifier: MIT
// A buffer with spare bytes around its data, which the block operations of
// the line files may touch past the data's ends: the block scan reads up
// to spareBehind bytes past the end and one block before the start, a
// short copy reads up to spareBehind bytes past the end of what it copies,
// and writes as far past the end of what it writes. Every such operation
// takes its bytes as PaddedBytes, which only a padded buffer gives, so
// that none can run on bytes without the spare ones.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/bytes.h"

namespace lines {

using platform::Byte;

// Bytes within a padded buffer: spareBefore bytes before from and
// spareBehind bytes behind end may be read (and, in an output buffer,
// written).
class PaddedBytes {
 public:
  PaddedBytes() = default;
  const Byte* data() const { return from_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Byte* begin() const { return from_; }
  const Byte* end() const { return from_ + size_; }
  Byte operator[](std::size_t i) const { return from_[i]; }
  platform::ByteView view() const { return {from_, size_}; }
  // A part of them is padded too: the spare bytes of the buffer lie beyond.
  PaddedBytes subspan(std::size_t offset) const { return subspan(offset, size_ - offset); }
  PaddedBytes subspan(std::size_t offset, std::size_t count) const {
    assert(offset + count <= size_);
    return {from_ + offset, count};
  }
  PaddedBytes first(std::size_t count) const { return subspan(0, count); }
  // The part of them from from to to.
  PaddedBytes part(const Byte* from, const Byte* to) const {
    assert(from >= from_ && from <= to && to <= from_ + size_);
    return {from, static_cast<std::size_t>(to - from)};
  }

 private:
  friend class PaddedBuffer;
  PaddedBytes(const Byte* from, std::size_t size) : from_(from), size_(size) {}
  const Byte* from_ = nullptr;
  std::size_t size_ = 0;
};

class PaddedBuffer {
 public:
  static constexpr std::size_t spareBefore = 64;
  static constexpr std::size_t spareBehind = 128;
  static constexpr std::size_t alignment = 64;  // of the data's first byte

  PaddedBuffer() = default;
  PaddedBuffer(const PaddedBuffer&) = delete;
  PaddedBuffer& operator=(const PaddedBuffer&) = delete;
  ~PaddedBuffer();

  // Takes room for capacity bytes, the spare bytes zero; the bytes held
  // before are kept, up to the new capacity. False when there is no
  // memory for it.
  bool allocate(std::size_t capacity);
  bool allocated() const { return data_ != nullptr; }
  // Trades its bytes for the other buffer's.
  void swap(PaddedBuffer& other) {
    std::swap(storage_, other.storage_);
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
  }
  Byte* data() { return data_; }
  const Byte* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }
  // The bytes from to end within the data, or the spare bytes after it.
  PaddedBytes bytes(const Byte* from, const Byte* end) const {
    assert(from >= data_ && end >= from && end <= data_ + capacity_);
    return {from, static_cast<std::size_t>(end - from)};
  }

 private:
  Byte* storage_ = nullptr;
  Byte* data_ = nullptr;
  std::size_t capacity_ = 0;
};

// The block moves, into a padded buffer at to, giving the end of what they
// wrote. A short copy takes the size bytes from from, within a padded
// buffer too, in one or two blocks of 64, reading and writing past their
// end (most lines take one: no loop whose turns vary); a longer one is one
// memcpy. A fill writes whole blocks, one at least.
inline constexpr std::size_t paddedBlock = 64;
inline constexpr std::size_t longestShortCopy = 2 * paddedBlock;
static_assert(longestShortCopy <= PaddedBuffer::spareBehind, "a short copy stays within the spare bytes");

inline Byte* copyPadded(Byte* to, const Byte* from, std::size_t size) {
  if (size <= longestShortCopy) [[likely]] {
    std::memcpy(to, from, paddedBlock);
    if (size > paddedBlock) std::memcpy(to + paddedBlock, from + paddedBlock, paddedBlock);
  } else {
    std::memcpy(to, from, size);
  }
  return to + size;
}

inline Byte* fillPadded(Byte* to, Byte byte, std::size_t count) {
  // Most fills are an indent within one block: that block is written
  // whatever the count, and a loop takes the rest.
  std::memset(to, byte, paddedBlock);
  for (std::size_t at = paddedBlock; at < count; at += paddedBlock) std::memset(to + at, byte, paddedBlock);
  return to + count;
}

}  // namespace lines
