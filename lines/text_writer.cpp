// SPDX-License-Identifier: MIT
#include "lines/text_writer.h"

#include <algorithm>
#include <cstring>

namespace lines {
namespace {

// The first buffer; it doubles while a run writes more, up to its full size.
constexpr std::size_t firstCapacity = 4096;

}  // namespace

TextWriter::TextWriter(LineFileSettings settings, const LineGrammar& grammar)
    : grammar_(grammar),
      fullCapacity_(std::max(blockSize, settings.writeBuffer - settings.writeBuffer % blockSize)) {}

Outcome<void> TextWriter::outputCheck(CheckSite site) const {
  if (!file_.isOpen()) return Stop::at(Code::notOpenForWriting, site).about(StopFile::output);
  return {};
}

void TextWriter::adopt() {
  count_ = 0;
  perOperation_ = file_.kind() == platform::FileKind::characterDevice;
  setQuickRoom();
}

Outcome<void> TextWriter::open(const char* name, CheckSite site) {
  if (file_.isOpen()) static_cast<void>(close(site));
  TRY(check(file_.openForWriting(name), site, StopFile::output));
  adopt();
  return {};
}

Outcome<void> TextWriter::openReplacement(const char* name, const char* folder, const platform::HostFile& original,
                                          bool keepDate, CheckSite site) {
  if (file_.isOpen()) static_cast<void>(close(site));
  TRY(check(file_.openReplacement(name, folder, original, keepDate), site, StopFile::output));
  adopt();
  return {};
}

Outcome<void> TextWriter::truncate(CheckSite site) {
  TRY(outputCheck(site));
  TRY(waitBehind());
  return check(file_.truncate(), site, StopFile::output);
}

Outcome<void> TextWriter::useStandardOutput(CheckSite site) {
  if (file_.isOpen()) static_cast<void>(close(site));
  TRY(check(file_.useStandardOutput(), site, StopFile::output));
  adopt();
  return {};
}

Outcome<void> TextWriter::makeRoom(CheckSite site) {
  if (capacity_ == fullCapacity_) return handOver(site);
  const std::size_t grown = capacity_ == 0 ? std::min(firstCapacity, fullCapacity_) : std::min(2 * capacity_, fullCapacity_);
  if (!allocate(buffer_, grown)) return Stop::at(Code::outOfMemory, site);
  capacity_ = grown;
  setQuickRoom();
  return {};
}

bool TextWriter::allocate(PaddedBuffer& buffer, std::size_t capacity) {
  // The bytes it held are freed only where the thread no longer names them.
  behind_.settle();
  return buffer.allocate(capacity);
}

Outcome<void> TextWriter::handOver(CheckSite site) {
  if (!behind_.suits(file_)) return flush(count_, site);
  TRY(waitBehind());
  if (behindBuffer_.capacity() != capacity_ && !allocate(behindBuffer_, capacity_)) return flush(count_, site);
  buffer_.swap(behindBuffer_);
  behindCount_ = count_;
  behindSite_ = site;
  behind_.start(file_, behindBuffer_.data(), behindCount_);
  count_ = 0;
  return {};
}

Stop TextWriter::refused(platform::Code code, CheckSite site) {
  // What the failed write held is gone, as with a block the disk refused,
  // and so is what waits behind it.
  count_ = 0;
  file_.cutToWholeBlocks(blockSize);
  return Stop::at(code, site).about(StopFile::output);
}

Outcome<void> TextWriter::waitBehind() {
  if (!behind_.busy()) return {};
  const platform::Result<std::size_t> written = behind_.wait();
  if (!written.ok()) return refused(written.failure(), behindSite_);
  if (written.value() < behindCount_) return Stop::breakKey();
  return {};
}

Outcome<void> TextWriter::writeSlowly(ByteView text, bool lineEnd, CheckSite site) {
  TRY(outputCheck(site));
  TRY(put(text.data(), text.size(), site));
  if (lineEnd) TRY(put(grammar_.written().data(), grammar_.written().size(), site));
  if (perOperation_) TRY(flush(count_, site));
  return {};
}

Outcome<void> TextWriter::writeRepeatedSlowly(Byte byte, std::size_t count, CheckSite site) {
  Byte run[256];
  std::memset(run, byte, std::min(count, sizeof run));
  while (count > 0) {
    const std::size_t part = std::min(count, sizeof run);
    TRY(writeSlowly(ByteView(run, part), false, site));
    count -= part;
  }
  return {};
}

Outcome<void> TextWriter::put(const Byte* bytes, std::size_t count, CheckSite site) {
  // A span longer than the buffer goes out from where it stands, but into a
  // file written behind it is copied: its write then runs beside the work.
  const bool inPlace = count >= fullCapacity_ && !behind_.suits(file_);
  while (count > 0) {
    if (inPlace && count >= fullCapacity_ && count_ % blockSize == 0) {
      // Longer than the buffer: what waits goes out, then the span's whole
      // blocks from where they stand; its last partial block is kept.
      TRY(flush(count_, site));
      const std::size_t direct = count - count % blockSize;
      TRY(writeOut(bytes, direct, site));
      bytes += direct;
      count -= direct;
      continue;
    }
    if (count_ == capacity_) TRY(makeRoom(site));
    std::size_t room = capacity_ - count_;
    if (inPlace && count >= fullCapacity_) room = std::min(room, blockSize - count_ % blockSize);
    const std::size_t taken = std::min(count, room);
    std::memcpy(buffer_.data() + count_, bytes, taken);
    count_ += taken;
    bytes += taken;
    count -= taken;
  }
  return {};
}

Outcome<void> TextWriter::flush(std::size_t count, CheckSite site) {
  // Whatever is written here goes after what is written behind.
  TRY(waitBehind());
  if (count == 0) return {};
  const platform::Result<std::size_t> written = file_.write(buffer_.data(), count);
  if (!written.ok()) return refused(written.failure(), site);
  std::memmove(buffer_.data(), buffer_.data() + written.value(), count_ - written.value());
  count_ -= written.value();
  // The break key left a pipe that does not drain.
  if (written.value() < count) return Stop::breakKey();
  return {};
}

Outcome<void> TextWriter::writeOut(const Byte* bytes, std::size_t count, CheckSite site) {
  const platform::Result<std::size_t> written = file_.write(bytes, count);
  if (!written.ok()) return refused(written.failure(), site);
  if (written.value() < count) return Stop::breakKey();
  return {};
}

Outcome<void> TextWriter::close(CheckSite site) {
  if (!file_.isOpen()) return Stop::at(Code::notOpen, site).about(StopFile::output);
  const Outcome<void> flushed = flush(count_, site);
  // After the break key the file stays as after any end of a run without
  // a close: the run's end writes out its full blocks. A replacement that
  // failed is not completed: the run's end removes it.
  if (!flushed.ok() && (flushed.failure().code == Code::breakKey || file_.replacing())) return flushed;
  count_ = 0;
  const platform::Result<void> closed = file_.close();
  setQuickRoom();
  if (!closed.ok()) return Stop::at(closed.failure(), site).about(StopFile::output);  // the later failure over the earlier
  return flushed;
}

void TextWriter::abandon(bool withoutWaiting) {
  // The write behind ends first: it holds full blocks only.
  static_cast<void>(waitBehind());
  if (file_.replacing()) {
    count_ = 0;
    file_.drop();
    setQuickRoom();
    return;
  }
  if (!file_.isOpen()) return;
  const std::size_t fullBlocks = count_ - count_ % blockSize;
  if (fullBlocks > 0) file_.writeLast(buffer_.data(), fullBlocks, !withoutWaiting);
  count_ = 0;
  static_cast<void>(file_.close());
  setQuickRoom();
}

}  // namespace lines
