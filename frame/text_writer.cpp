/*
 * Gathers output bytes in one buffer and hands them to the file when it fills, at the close, or
 * after each operation in per-operation mode. create must come first, as it allocates that buffer.
 * A failure is stored as a pending status, which stops later writes.
 */
#include "frame/text_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace frame {

void TextWriter::create(ByteView name) {
  if (file_.isOpen()) close();
  count_ = 0;
  if (const StatusCode code = file_.createForWriting(std::string(name.begin(), name.end())); code != 0) {
    storeStatus(code);
    return;
  }
  perOperation_ = file_.isCharacterDevice();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<Byte[]>(bufferSize_);
}

void TextWriter::put(const Byte* bytes, std::size_t count) {
  while (count > 0) {
    if (count_ == bufferSize_) {
      flush(count_);
      // The failed flush emptied the buffer; the bytes not yet copied are dropped too.
      if (statusPending()) return;
    }
    const std::size_t taken = std::min(count, bufferSize_ - count_);
    std::memcpy(buffer_.get() + count_, bytes, taken);
    count_ += taken;
    bytes += taken;
    count -= taken;
  }
}

void TextWriter::flush(std::size_t count) {
  const StatusCode code = file_.write(buffer_.get(), count);
  // What a failed write held is gone, as with a block the disk refused.
  std::memmove(buffer_.get(), buffer_.get() + count, count_ - count);
  count_ -= count;
  if (code != 0) {
    count_ = 0;
    storeStatus(code);
  }
}

void TextWriter::close() {
  if (!file_.isOpen()) {
    storeStatus(103);
    return;
  }
  if (count_ > 0) flush(count_);
  if (const StatusCode code = file_.close(); code != 0) storeStatus(code);
}

void TextWriter::abandon() {
  if (!file_.isOpen()) return;
  // With 300 bytes waiting, 300 % 128 is 44, so 256 are written and 44 dropped.
  const std::size_t fullBlocks = count_ - count_ % blockSize;
  if (fullBlocks > 0) (void)file_.write(buffer_.get(), fullBlocks);
  count_ = 0;
  (void)file_.close();
}

}  // namespace frame
