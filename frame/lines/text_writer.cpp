// SPDX-License-Identifier: MIT
#include "frame/lines/text_writer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/error_codes.h"

namespace frame {
namespace {

// The first buffer; it doubles while a run writes more, up to its full size.
constexpr std::size_t firstCapacity = 4096;
constexpr std::align_val_t bufferAlignment{64};

void release(Byte* buffer) {
  if (buffer != nullptr) ::operator delete(buffer, bufferAlignment);
}

}  // namespace

TextWriter::TextWriter(LineFileSettings settings, LineEnds ends)
    : fullCapacity_(std::max(TextWriter::blockSize, settings.writeBuffer - settings.writeBuffer % blockSize)) {
  if (ends == LineEnds::unix) {
    lineEnd_[0] = 10;
    lineEndLength_ = 1;
  }
}

TextWriter::~TextWriter() {
  abandon();
  release(buffer_);
}

void TextWriter::breakTest() {
  if (breakCheck_ != nullptr) breakCheck_->breakTest();
}

void TextWriter::adopt() {
  count_ = 0;
  perOperation_ = file_.kind() == platform::FileKind::characterDevice;
  setQuickRoom();
}

void TextWriter::open(const char* name) {
  if (file_.isOpen()) close();
  for (;;) {
    const platform::OpenResult opened = file_.openForWriting(name);
    if (opened.interrupted) {
      breakTest();  // a FIFO without a reader is left at once
      continue;
    }
    if (opened.code != 0) {
      storeStatus(opened.code);
      return;
    }
    adopt();
    return;
  }
}

void TextWriter::empty() {
  if (!file_.isOpen()) {
    storeStatus(105);
    return;
  }
  if (const StatusCode code = file_.emptyIfRegular(); code != 0) storeStatus(code);
}

void TextWriter::create(const char* name) {
  open(name);
  if (file_.isOpen()) empty();
}

void TextWriter::openStandardOutput() {
  if (file_.isOpen()) close();
  if (const StatusCode code = file_.useStandardOutput(); code != 0) {
    storeStatus(code);
    return;
  }
  adopt();
}

bool TextWriter::makeRoom() {
  if (capacity_ == fullCapacity_) return flush(count_);
  const std::size_t grown = capacity_ == 0 ? std::min(firstCapacity, fullCapacity_) : std::min(2 * capacity_, fullCapacity_);
  // Aligned to a cache line: the kernel copies out of a buffer that stands
  // a few bytes off a page's alignment many times slower on some machines.
  auto* bigger = static_cast<Byte*>(::operator new(grown + copySpare, bufferAlignment, std::nothrow));
  if (bigger == nullptr) errorStop(platform::code::outOfMemory);
  if (count_ > 0) std::memcpy(bigger, buffer_, count_);
  release(buffer_);
  buffer_ = bigger;
  capacity_ = grown;
  setQuickRoom();
  return true;
}

void TextWriter::writeSlowly(ByteView text, bool lineEnd) {
  if (!outputCheck()) return;
  put(text.data(), text.size());
  if (lineEnd) put(lineEnd_, lineEndLength_);
  if (perOperation_) flush(count_);
}

void TextWriter::writeRepeated(Byte byte, std::size_t count) {
  Byte run[256];
  std::memset(run, byte, std::min(count, sizeof run));
  while (count > 0) {
    const std::size_t part = std::min(count, sizeof run);
    write(ByteView(run, part));
    count -= part;
  }
}

void TextWriter::put(const Byte* bytes, std::size_t count) {
  while (count > 0) {
    if (count >= fullCapacity_ && count_ % blockSize == 0) {
      // Longer than the buffer: what waits goes out, then the span's whole
      // blocks from where they stand; its last partial block is kept.
      if (count_ > 0 && !flush(count_)) return;
      const std::size_t direct = count - count % blockSize;
      if (!writeOut(bytes, direct)) return;
      bytes += direct;
      count -= direct;
      continue;
    }
    if (count_ == capacity_ && !makeRoom()) return;
    std::size_t room = capacity_ - count_;
    if (count >= fullCapacity_) room = std::min(room, blockSize - count_ % blockSize);
    const std::size_t taken = std::min(count, room);
    std::memcpy(buffer_ + count_, bytes, taken);
    count_ += taken;
    bytes += taken;
    count -= taken;
  }
}

bool TextWriter::flush(std::size_t count) {
  if (count == 0) return true;
  for (;;) {
    const platform::WriteResult result = file_.write(buffer_, count);
    std::memmove(buffer_, buffer_ + result.written, count_ - result.written);
    count_ -= result.written;
    count -= result.written;
    if (result.code != 0) {
      // What a failed write held is gone, as with a block the disk refused.
      count_ = 0;
      storeStatus(result.code);
      return false;
    }
    if (!result.interrupted) return true;
    breakTest();  // a pipe that does not drain is left at once
  }
}

bool TextWriter::writeOut(const Byte* bytes, std::size_t count) {
  for (;;) {
    const platform::WriteResult result = file_.write(bytes, count);
    if (result.code != 0) {
      storeStatus(result.code);
      return false;
    }
    if (!result.interrupted) return true;
    bytes += result.written;
    count -= result.written;
    breakTest();
  }
}

void TextWriter::close() {
  if (!file_.isOpen()) {
    storeStatus(103);
    return;
  }
  if (count_ > 0) flush(count_);
  count_ = 0;
  const StatusCode code = file_.close();
  setQuickRoom();
  if (code != 0) storeStatus(code);
}

void TextWriter::abandon(bool withoutWaiting) {
  if (!file_.isOpen()) return;
  const std::size_t fullBlocks = count_ - count_ % blockSize;
  if (fullBlocks > 0) file_.writeLast(buffer_, fullBlocks, !withoutWaiting);
  count_ = 0;
  (void)file_.close();
  setQuickRoom();
}

}  // namespace frame
