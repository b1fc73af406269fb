// An output text file written line by line: the bytes of each line, then
// CR LF; nothing is translated and nothing is appended at the close.
//
// The output goes out in 128-byte blocks: a run that ends without closing
// the file leaves in it exactly the full blocks handed over, and the bytes
// of the last, partial block are lost. To save system calls the blocks are
// gathered in a large buffer (a whole number of blocks) and written when it
// fills, at the close and at the end of a run. A file that is not a regular
// file (a terminal, a pipe, /dev/null) gets every operation's bytes at once.
#pragma once

#include <cstddef>
#include <memory>

#include "frame/buffer_sizes.h"
#include "frame/io_status.h"
#include "frame/text_line.h"
#include "platform/host_file.h"

namespace frame {

class TextWriter {
 public:
  static constexpr std::size_t blockSize = 128;

  TextWriter() = default;
  explicit TextWriter(BufferSizes sizes) : bufferSize_(sizes.writeBuffer) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // A writer still open here hands over its full blocks only.
  ~TextWriter() { abandon(); }

  // Creates the file, or empties an existing one; a failure stores its code.
  void create(ByteView name);
  bool isOpen() const { return file_.isOpen(); }
  void write(ByteView text) {
    if (!outputCheck()) return;
    put(text.data(), text.size());
    if (perOperation_) flush(count_);
  }
  void writeChar(Byte byte) { write(ByteView(&byte, 1)); }
  void writeLine(ByteView text) {
    if (!outputCheck()) return;
    if (text.size() + 2 <= bufferSize_ - count_) [[likely]] {
      Byte* const to = buffer_.get() + count_;
      if (!text.empty()) std::memcpy(to, text.data(), text.size());
      to[text.size()] = 13;
      to[text.size() + 1] = 10;
      count_ += text.size() + 2;
    } else {
      put(text.data(), text.size());
      put(lineEnd, 2);
    }
    if (perOperation_) flush(count_);
  }
  // Writes out what waits and releases the file.
  void close();
  // The end of a run without a close: the full blocks are written out, the
  // partial one is dropped, and the file is released.
  void abandon();

 private:
  static constexpr Byte lineEnd[2] = {13, 10};

  bool outputCheck() {
    if (statusPending()) [[unlikely]]
      return false;
    if (!file_.isOpen()) [[unlikely]] {
      storeStatus(105);
      return false;
    }
    return true;
  }
  void put(const Byte* bytes, std::size_t count);
  // Writes out the first count bytes of the buffer and keeps the rest.
  void flush(std::size_t count);

  platform::HostFile file_;
  std::unique_ptr<Byte[]> buffer_;
  std::size_t bufferSize_ = BufferSizes{}.writeBuffer;
  std::size_t count_ = 0;
  bool perOperation_ = false;
};

}  // namespace frame
