// A line of text: any number of bytes, code page 866 as stored, no
// terminator. A line variable keeps its storage when it is filled anew,
// so a loop over the lines of a file allocates only while lines grow.
// A line that cannot be held ends the run with code 8.
//
// A reader may lend a line the bytes of its chunk instead of copying them
// (see refer): the line then takes a copy of its own before it is changed,
// and the reader makes it take one before those bytes go.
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
  const Byte* data() const { return view_; }
  Byte* data() {
    own();
    return bytes_;
  }
  // Byte i, counted from 0.
  Byte operator[](std::size_t i) const { return view_[i]; }
  ByteView view() const { return {view_, length_}; }
  operator ByteView() const { return view(); }

  void clear() {
    detach();
    length_ = 0;
  }
  void assign(ByteView text) {
    detach();
    length_ = 0;
    append(text.data(), text.size());
  }
  void append(const Byte* bytes, std::size_t count) {
    own();
    if (count == 0) return;
    if (count > capacity_ - length_) grow(count);
    std::memcpy(bytes_ + length_, bytes, count);
    length_ += count;
  }
  void push(Byte byte) {
    own();
    if (length_ == capacity_) grow(1);
    bytes_[length_++] = byte;
  }
  // Keeps the first count bytes.
  void truncate(std::size_t count) {
    if (count < length_) length_ = count;
  }
  void swap(TextLine& other);

  // The line becomes the lent bytes. The lender keeps in loan the one line
  // that refers to its bytes, and calls own() on it before they change.
  void refer(const Byte* bytes, std::size_t length, TextLine** loan) {
    if (loan_ != loan) detach();
    if (*loan != nullptr && *loan != this) (*loan)->own();
    view_ = bytes;
    length_ = length;
    loan_ = loan;
    *loan = this;
  }
  // Copies lent bytes into the line's own storage.
  void own() {
    if (loan_ != nullptr) takeCopy();
  }

 private:
  // Drops a loan without keeping its bytes.
  void detach() {
    if (loan_ == nullptr) return;
    *loan_ = nullptr;
    loan_ = nullptr;
    view_ = bytes_;
  }
  void takeCopy();
  void grow(std::size_t more);

  Byte* bytes_ = nullptr;       // the line's own storage
  const Byte* view_ = nullptr;  // the bytes: its own, or lent
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
  TextLine** loan_ = nullptr;   // the lender's record of this loan
};

}  // namespace frame
