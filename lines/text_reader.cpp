// SPDX-License-Identifier: MIT
#include "lines/text_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lines/byte_scan.h"

namespace lines {
namespace {

// The buffer of a small file is no larger than the file needs.
constexpr std::size_t smallestBuffer = 4096;
// Zeros right behind the data and right before it: the block scan looks a
// line end's partner and the next line's first two bytes up there.
constexpr std::size_t zerosBehind = 2;

}  // namespace

Outcome<platform::Result<void>> TextReader::open(const char* name) {
  static_cast<void>(close());
  const platform::Result<void> opened = file_.openForReading(name);
  if (!opened.ok() && opened.failure() == Code::breakKey) return Stop::breakKey();
  return opened;
}

Outcome<platform::Result<void>> TextReader::openStandardInput() {
  static_cast<void>(close());
  return platform::Result<void>(file_.useStandardInput());
}

Outcome<void> TextReader::close(CheckSite site) {
  if (!file_.isOpen()) return Stop::at(Code::notOpen, site).about(StopFile::input);
  position_ = end_ = checkedEnd_ = pieceEnd_ = 0;
  dataEnded_ = false;
  return check(file_.close(), site, StopFile::input);
}

Outcome<void> TextReader::inputCheck(CheckSite site) const {
  if (!file_.isOpen()) return Stop::at(Code::notOpenForReading, site).about(StopFile::input);
  return {};
}

Outcome<void> TextReader::allocateBuffer(CheckSite site) {
  // Room for a piece an edit holds on, behind the chunks read, and for
  // the partner byte that may wait at the end of a piece: a piece that is
  // not the last is always longer than what an edit may hold on.
  std::size_t chunk = std::max<std::size_t>(1, settings_.readChunk);
  if (file_.kind() == platform::FileKind::regular)
    chunk = std::min<std::uint64_t>(chunk, std::max<std::uint64_t>(smallestBuffer, file_.sizeWhenOpened()));
  capacity_ = chunk + longestHeldPiece + 1;
  // The data moves by up to an alignment within the buffer (see refill).
  if (!buffer_.allocate(capacity_ + PaddedBuffer::alignment)) return Stop::at(Code::outOfMemory, site);
  return {};
}

Outcome<void> TextReader::ready(CheckSite site) {
  TRY(inputCheck(site));
  lookForCtrlZ();
  return {};
}

void TextReader::lookForCtrlZ() {
  if (grammar_.ctrlZEndsData && checkedEnd_ < end_) {
    if (const void* stop = std::memchr(data() + checkedEnd_, platform::ctrlZ, end_ - checkedEnd_)) {
      end_ = static_cast<std::size_t>(static_cast<const Byte*>(stop) - data());
      dataEnded_ = true;
      std::memset(data() + end_, 0, zerosBehind);
    }
  }
  checkedEnd_ = end_;
}

bool TextReader::scannedTo(const Byte* end, bool ctrlZ) {
  const std::size_t scanned = static_cast<std::size_t>(end - data());
  if (!ctrlZ) {
    checkedEnd_ = std::max(checkedEnd_, scanned);
    return false;
  }
  const std::size_t before = end_;
  lookForCtrlZ();
  return end_ < before;
}

Outcome<bool> TextReader::refill(CheckSite site, bool scanLooks) {
  if (dataEnded_) return false;
  if (!buffer_.allocated()) TRY(allocateBuffer(site));
  // The bytes kept stand right before an address aligned to a cache line,
  // where the read goes: the kernel copies into a buffer that stands a few
  // bytes off a page's alignment many times slower on some machines.
  const std::size_t kept = end_ - position_;
  const auto keptEnd = reinterpret_cast<std::uintptr_t>(buffer_.data()) + kept;
  const std::size_t front = (PaddedBuffer::alignment - keptEnd % PaddedBuffer::alignment) % PaddedBuffer::alignment;
  if (kept > 0 && front != front_ + position_) std::memmove(buffer_.data() + front, data() + position_, kept);
  front_ = front;
  data()[-1] = 0;
  pieceEnd_ -= std::min(pieceEnd_, position_);
  checkedEnd_ -= std::min(checkedEnd_, position_);
  position_ = 0;
  end_ = kept;
  const std::size_t wanted = std::min(std::max<std::size_t>(1, settings_.readChunk), capacity_ - end_);
  const std::size_t got = TRY(check(file_.read(data() + end_, wanted), site, StopFile::input));
  if (got == 0) dataEnded_ = true;
  end_ += got;
  std::memset(data() + end_, 0, zerosBehind);
  if (!scanLooks) lookForCtrlZ();
  return end_ > kept;
}

Outcome<bool> TextReader::available(CheckSite site) {
  while (position_ == end_) {
    if (!TRY(refill(site))) return false;
  }
  return true;
}

Outcome<bool> TextReader::atEnd(CheckSite site) {
  TRY(ready(site));
  if (position_ < end_) [[likely]]
    return false;
  return !TRY(available(site));
}

TextReader::Window TextReader::window() const {
  return {buffer_.bytes(data() + position_, data() + end_), dataEnded_};
}

Outcome<bool> TextReader::readMoreOfLine(CheckSite site) {
  if (dataEnded_) return false;
  TRY(ready(site));
  if (buffer_.allocated() && end_ - position_ > capacity_ / 2) return false;
  return refill(site, true);
}

std::size_t TextReader::nextLineEnd(std::size_t from) const {
  return static_cast<std::size_t>(findByte(data() + from, data() + end_, grammar_.end) - data());
}

Outcome<TextReader::Piece> TextReader::piece(CheckSite site) {
  TRY(ready(site));
  for (;;) {
    const std::size_t lineEnd = nextLineEnd(position_);
    if (lineEnd < end_) {
      pieceEnd_ = lineEnd;
      const Byte* const textEnd = grammar_.textEnd(data() + lineEnd, data() + position_);
      return Piece{buffer_.bytes(data() + position_, textEnd), true};
    }
    if (dataEnded_) {
      pieceEnd_ = end_;
      return Piece{buffer_.bytes(data() + position_, data() + end_), true};
    }
    if (!buffer_.allocated() || position_ > 0 || end_ < capacity_) {
      TRY(refill(site));
      continue;
    }
    // The line runs past all the buffer holds: a piece of it. A partner
    // byte at its end may belong to the line end that follows: it waits.
    std::size_t pieceLength = end_ - position_;
    if (!grammar_.partnerAfter && data()[end_ - 1] == grammar_.partner) --pieceLength;
    return Piece{buffer_.bytes(data() + position_, data() + position_ + pieceLength), false};
  }
}

Outcome<void> TextReader::endLine(CheckSite site) {
  TRY(ready(site));
  position_ = pieceEnd_;
  if (position_ == end_) return {};  // the last line, without a line end
  ++position_;
  // The partner after the end byte may come with the next read.
  if (grammar_.partnerAfter && TRY(available(site)) && data()[position_] == grammar_.partner) ++position_;
  return {};
}

Outcome<TextReader::FirstBytes> TextReader::readFirstBytes(CheckSite site) {
  TRY(ready(site));
  constexpr std::size_t enough = 64 * 1024;
  for (std::size_t looked = 0;;) {
    const std::size_t held = std::min(end_ - position_, enough);
    const bool lineEnd = held > looked && std::memchr(data() + position_ + looked, grammar_.end, held - looked);
    looked = held;
    if (lineEnd || held >= enough || (buffer_.allocated() && end_ - position_ >= capacity_) || !TRY(refill(site)))
      return FirstBytes{ByteView(data() + position_, held), !dataEnded_ || position_ + held < end_};
  }
}

Outcome<bool> TextReader::takeByteOrderMark(CheckSite site) {
  TRY(ready(site));
  for (std::size_t i = 0; i < sizeof utf8::byteOrderMark; ++i) {
    while (end_ - position_ <= i) {
      if (!TRY(refill(site))) return false;
    }
    if (data()[position_ + i] != utf8::byteOrderMark[i]) return false;
  }
  position_ += sizeof utf8::byteOrderMark;
  return true;
}


}  // namespace lines
