// SPDX-License-Identifier: MIT
#include "frame/lines/text_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame/lines/line_edit.h"
#include "frame/lines/line_marks.h"
#include "platform/error_codes.h"

namespace frame {
namespace {

constexpr Byte ctrlZ = 26;
// The buffer of a small file is no larger than the file needs.
constexpr std::size_t smallestBuffer = 4096;
// Zeros right behind the data, for the block scan's look past a line end.
constexpr std::size_t zerosBehind = 3;
constexpr std::size_t readAlignment = 64;

}  // namespace

TextReader::~TextReader() {
  std::free(storage_);
}

void TextReader::breakTest() {
  if (breakCheck_ != nullptr) breakCheck_->breakTest();
}

void TextReader::open(const char* name) {
  if (file_.isOpen()) close();
  for (;;) {
    const platform::OpenResult opened = file_.openForReading(name);
    if (opened.interrupted) {
      breakTest();  // a FIFO without a writer is left at once
      continue;
    }
    if (opened.code != 0) storeStatus(opened.code);
    return;
  }
}

void TextReader::openStandardInput() {
  if (file_.isOpen()) close();
  if (const StatusCode code = file_.useStandardInput(); code != 0) storeStatus(code);
}

bool TextReader::inputCheck() {
  if (statusPending()) return false;
  if (!file_.isOpen()) {
    storeStatus(104);
    return false;
  }
  return true;
}

void TextReader::allocateBuffer() {
  // Room for a piece an edit holds on, behind the chunks read; spare bytes
  // before the data and behind it for the block scan, those before zero.
  std::size_t chunk = std::max<std::size_t>(1, settings_.readChunk);
  if (file_.kind() == platform::FileKind::regular)
    chunk = std::min<std::uint64_t>(chunk, std::max<std::uint64_t>(smallestBuffer, file_.sizeWhenOpened()));
  capacity_ = chunk + longestHeldPiece;
  storage_ = static_cast<Byte*>(std::calloc(1, scanSpareBefore + readAlignment - 1 + capacity_ + scanSpare));
  if (storage_ == nullptr) errorStop(platform::code::outOfMemory);
  buffer_ = storage_ + scanSpareBefore;
}

bool TextReader::refill() {
  if (dataEnded_) return false;
  if (buffer_ == nullptr) allocateBuffer();
  // The bytes kept stand right before an address aligned to a cache line,
  // where the read goes: the kernel copies into a buffer that stands a few
  // bytes off a page's alignment many times slower on some machines.
  const std::size_t kept = end_ - position_;
  Byte* const base = storage_ + scanSpareBefore;
  const std::size_t lead = (readAlignment - (reinterpret_cast<std::uintptr_t>(base) + kept) % readAlignment) % readAlignment;
  Byte* const front = base + lead;
  if (kept > 0 && front != buffer_ + position_) std::memmove(front, buffer_ + position_, kept);
  front[-1] = 0;  // the byte before the data is no CR
  buffer_ = front;
  pieceEnd_ -= std::min(pieceEnd_, position_);
  position_ = 0;
  end_ = kept;
  const std::size_t wanted = std::min(std::max<std::size_t>(1, settings_.readChunk), capacity_ - end_);
  for (;;) {
    const platform::ReadResult got = file_.read(buffer_ + end_, wanted);
    if (got.interrupted) {
      breakTest();  // a pipe without data is left at once
      continue;
    }
    if (got.code != 0) {
      storeStatus(got.code);
      return false;
    }
    if (got.count == 0) {
      dataEnded_ = true;
      std::memset(buffer_ + end_, 0, zerosBehind);
      return false;
    }
    std::size_t newEnd = end_ + got.count;
    if (ends_ == LineEnds::dos) {
      // A Ctrl-Z ends the readable data wherever it stands.
      if (const void* stop = std::memchr(buffer_ + end_, ctrlZ, got.count)) {
        newEnd = static_cast<std::size_t>(static_cast<const Byte*>(stop) - buffer_);
        dataEnded_ = true;
      }
    }
    const bool more = newEnd > end_;
    end_ = newEnd;
    std::memset(buffer_ + end_, 0, zerosBehind);
    return more;
  }
}

bool TextReader::available() {
  while (position_ == end_) {
    if (!refill()) return false;
  }
  return true;
}

bool TextReader::atEndOfData() {
  if (!inputCheck()) return false;
  return !available();
}

bool TextReader::readMoreOfLine() {
  if (dataEnded_ || !inputCheck()) return false;
  if (buffer_ != nullptr && end_ - position_ > capacity_ / 2) return false;
  return refill();
}

ByteView TextReader::piece(bool& last) {
  last = true;
  if (!inputCheck()) return {};
  for (;;) {
    const std::size_t lineEnd = nextLineEnd(position_);
    if (lineEnd < end_) {
      pieceEnd_ = lineEnd;
      std::size_t textEnd = lineEnd;
      // Unix texts: a CR right before the LF belongs to the line end.
      if (ends_ == LineEnds::unix && lineEnd > position_ && buffer_[lineEnd - 1] == carriageReturn) --textEnd;
      return {buffer_ + position_, textEnd - position_};
    }
    if (dataEnded_) {
      pieceEnd_ = end_;
      return {buffer_ + position_, end_ - position_};
    }
    if (buffer_ == nullptr || position_ > 0 || end_ < capacity_) {
      if (!refill() && statusPending()) return {};
      continue;
    }
    // The line runs past all the buffer holds: a piece of it. A CR at the
    // end may belong to the line end (Unix texts): it waits.
    last = false;
    std::size_t pieceLength = end_ - position_;
    if (ends_ == LineEnds::unix && buffer_[end_ - 1] == carriageReturn) --pieceLength;
    return {buffer_ + position_, pieceLength};
  }
}

void TextReader::endLine() {
  if (!inputCheck()) return;
  position_ = pieceEnd_;
  if (position_ == end_) return;  // the last line, without a line end
  ++position_;
  // The LF of a CR LF may come with the next read.
  if (ends_ == LineEnds::dos && available() && buffer_[position_] == lineFeed) ++position_;
}

void TextReader::readLine(TextLine& line) {
  line.clear();
  if (!inputCheck()) return;
  actOnBreak();
  for (;;) {
    bool last;
    const ByteView bytes = piece(last);
    line.append(bytes.data(), bytes.size());
    if (last) break;
    consume(bytes.size());
  }
  endLine();
}

void TextReader::readText(TextLine& line, std::size_t capacity) {
  line.clear();
  if (!inputCheck()) return;
  while (line.length() < capacity && !statusPending() && available()) {
    const Byte byte = buffer_[position_];
    if (byte == lineEndByte()) return;
    if (ends_ == LineEnds::unix && byte == carriageReturn) {
      // A CR right before the LF belongs to the line end; a refill keeps
      // the CR at the buffer's front while it looks at the byte after.
      if (position_ + 1 == end_) refill();
      if (position_ + 1 < end_ && buffer_[position_ + 1] == lineFeed) return;
    }
    line.push(byte);
    ++position_;
  }
}

void TextReader::skipLine() {
  if (!inputCheck()) return;
  while (available()) {
    const Byte* from = buffer_ + position_;
    const void* found = std::memchr(from, lineEndByte(), end_ - position_);
    if (found == nullptr) {
      position_ = end_;
      continue;
    }
    position_ += static_cast<std::size_t>(static_cast<const Byte*>(found) - from) + 1;
    // The LF of a CR LF may stand in the next read.
    if (ends_ == LineEnds::dos && available() && buffer_[position_] == lineFeed) ++position_;
    return;
  }
}

bool TextReader::readBytesHaveLfWithoutCr() const {
  return end_ > 0 && std::memchr(buffer_, lineFeed, end_) != nullptr &&
         std::memchr(buffer_, carriageReturn, end_) == nullptr;
}

void TextReader::close() {
  if (!file_.isOpen()) {
    storeStatus(103);
    return;
  }
  position_ = end_ = pieceEnd_ = 0;
  dataEnded_ = false;
  if (const StatusCode code = file_.close(); code != 0) storeStatus(code);
}

}  // namespace frame
