// SPDX-License-Identifier: MIT
#include "frame/text_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/console.h"
#include "frame/text_writer.h"
#include "platform/error_codes.h"

namespace frame {
namespace {

constexpr Byte ctrlZ = 26;
// The first buffer of a small file is no larger than the file needs.
constexpr std::size_t smallestBuffer = 4096;

}  // namespace

TextReader::~TextReader() {
  releaseLoan();
  if (buffer_ != nullptr) std::free(buffer_ - scanSpareBefore);
}

void TextReader::breakTest() {
  if (console_ != nullptr) console_->breakTest();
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

void TextReader::growBuffer(std::size_t capacity) {
  // Spare bytes before the data and behind it, for the scans that read a
  // block at a time; the ones before stay zero.
  const bool first = buffer_ == nullptr;
  auto* grown = static_cast<Byte*>(
      std::realloc(first ? nullptr : buffer_ - scanSpareBefore, scanSpareBefore + capacity + scanSpare));
  if (grown == nullptr) errorStop(platform::code::outOfMemory);
  if (first) std::memset(grown, 0, scanSpareBefore);
  buffer_ = grown + scanSpareBefore;
  capacity_ = capacity;
}

bool TextReader::refill() {
  if (dataEnded_) return false;
  releaseLoan();
  const std::size_t kept = end_ - position_;
  if (position_ > 0 && kept > 0) std::memmove(buffer_, buffer_ + position_, kept);
  position_ = 0;
  end_ = kept;
  if (buffer_ == nullptr) {
    const std::size_t fileNeeds = std::max<std::uint64_t>(smallestBuffer, file_.sizeWhenOpened() + scanSpare);
    growBuffer(std::max<std::size_t>(1, std::min<std::uint64_t>(settings_.readChunk, fileNeeds)));
  } else if (capacity_ - kept < std::max<std::size_t>(1, capacity_ / 2)) {
    // A line longer than half the buffer: the buffer grows to hold it.
    if (capacity_ > std::numeric_limits<std::size_t>::max() / 4) errorStop(platform::code::outOfMemory);
    growBuffer(2 * capacity_);
  }
  for (;;) {
    const platform::ReadResult got = file_.read(buffer_ + end_, capacity_ - end_);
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
      return false;
    }
    if (ends_ == LineEnds::dos) {
      // A Ctrl-Z ends the readable data wherever it stands.
      if (const void* stop = std::memchr(buffer_ + end_, ctrlZ, got.count)) {
        end_ = static_cast<std::size_t>(static_cast<const Byte*>(stop) - buffer_);
        dataEnded_ = true;
        return end_ > kept;
      }
    }
    end_ += got.count;
    return true;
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

void TextReader::readLine(TextLine& line) {
  line.clear();  // its bytes are replaced: a refill need not keep them
  if (!inputCheck()) return;
  actOnBreak();
  for (;;) {
    const std::size_t lineEnd = nextLineEnd(position_);
    if (lineEnd < end_) {
      if (ends_ == LineEnds::unix) {
        const bool crBefore = lineEnd > position_ && buffer_[lineEnd - 1] == carriageReturn;
        lend(line, position_, crBefore ? lineEnd - 1 : lineEnd);
        position_ = lineEnd + 1;
        return;
      }
      // The LF of a CR LF may come with the next read.
      if (lineEnd + 1 < end_ || dataEnded_) {
        lend(line, position_, lineEnd);
        position_ = lineEnd + 1;
        if (position_ < end_ && buffer_[position_] == lineFeed) ++position_;
        return;
      }
    } else if (dataEnded_) {
      lend(line, position_, end_);
      position_ = end_;
      return;
    }
    if (!refill() && statusPending()) return;
  }
}

void TextReader::copyRun(TextWriter& output, LineStarts look, KeepLine keep) {
  for (;;) {
    if (!inputCheck()) return;
    actOnBreak();
    if (position_ == end_ && !refill()) return;
    const TextWriter::RunPlace place = output.placeForRun();
    if (place.room == 0) return;
    const ScanResult scanned = scanRun({buffer_ + position_, buffer_ + end_, place.to, place.room, ends_, look, keep});
    output.commitRun(scanned.bytes);
    position_ += scanned.bytes;
    switch (scanned.stop) {
      case ScanResult::Stop::lineStep: return;
      case ScanResult::Stop::roomUsedUp:
        if (scanned.bytes == 0) return;  // a line longer than the room: the line step writes it
        break;
      case ScanResult::Stop::dataUsedUp:
        if (dataEnded_ || !refill()) return;
        break;
    }
  }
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
  releaseLoan();
  position_ = end_ = 0;
  dataEnded_ = false;
  if (const StatusCode code = file_.close(); code != 0) storeStatus(code);
}

}  // namespace frame
