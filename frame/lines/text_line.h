// SPDX-License-Identifier: MIT
// A line of text: any number of bytes, code page 866 as stored, no
// terminator. A line variable keeps its storage when it is filled anew,
// so a loop over the lines of a file allocates only while lines grow.
// A line that cannot be held ends the run with code 8.
#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/bytes.h"

namespace frame {

using platform::Byte;
using platform::ByteView;

class TextLine {
 public:
  TextLine() = default;
  explicit TextLine(ByteView text) { assign(text); }
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;
  ~TextLine();

  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const Byte* data() const { return bytes_; }
  Byte* data() { return bytes_; }
  // Byte i, counted from 0.
  Byte operator[](std::size_t i) const { return bytes_[i]; }
  ByteView view() const { return {bytes_, length_}; }
  operator ByteView() const { return view(); }

  void clear() { length_ = 0; }
  void assign(ByteView text) {
    length_ = 0;
    append(text.data(), text.size());
  }
  void append(const Byte* bytes, std::size_t count) {
    if (count == 0) return;
    if (count > capacity_ - length_) grow(count);
    std::memmove(bytes_ + length_, bytes, count);
    length_ += count;
  }
  void push(Byte byte) {
    if (length_ == capacity_) grow(1);
    bytes_[length_++] = byte;
  }
  // Keeps the first count bytes.
  void truncate(std::size_t count) {
    if (count < length_) length_ = count;
  }
  void swap(TextLine& other);

 private:
  void grow(std::size_t more);

  Byte* bytes_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace frame
