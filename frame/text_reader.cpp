#include "frame/text_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/error_codes.h"

namespace frame {
namespace {
constexpr Byte carriageReturn = 13;
constexpr Byte lineFeed = 10;
constexpr Byte ctrlZ = 26;
}  // namespace

void TextReader::open(ByteView name) {
  if (file_.isOpen()) close();
  position_ = end_ = 0;
  dataEnded_ = false;
  if (const StatusCode code = file_.openForReading(std::string(name.begin(), name.end())); code != 0) {
    storeStatus(code);
    return;
  }
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<Byte[]>(chunkSize);
}

bool TextReader::inputCheck() {
  if (statusPending()) return false;
  if (!file_.isOpen()) {
    storeStatus(104);
    return false;
  }
  return true;
}

bool TextReader::refill() {
  if (dataEnded_) return false;
  const auto result = file_.read(buffer_.get(), chunkSize);
  if (result.code != 0) {
    storeStatus(result.code);
    return false;
  }
  position_ = 0;
  end_ = result.count;
  if (end_ == 0) {
    dataEnded_ = true;
    return false;
  }
  if (const void* stop = std::memchr(buffer_.get(), ctrlZ, end_)) {
    end_ = static_cast<std::size_t>(static_cast<const Byte*>(stop) - buffer_.get());
    dataEnded_ = true;
  }
  return end_ > 0;
}

bool TextReader::atEnd() {
  if (!inputCheck()) return false;
  return !available();
}

void TextReader::readText(TextLine& line, std::size_t capacity) {
  line.clear();
  if (!inputCheck()) return;
  while (line.length() < capacity && available()) {
    const Byte* from = buffer_.get() + position_;
    const std::size_t span = std::min(end_ - position_, capacity - line.length());
    const void* lineEnd = std::memchr(from, carriageReturn, span);
    const std::size_t taken =
        lineEnd != nullptr ? static_cast<std::size_t>(static_cast<const Byte*>(lineEnd) - from) : span;
    line.append(from, taken);
    position_ += taken;
    if (lineEnd != nullptr) return;
  }
}

void TextReader::skipLine() {
  if (!inputCheck()) return;
  while (available()) {
    const Byte* from = buffer_.get() + position_;
    const void* lineEnd = std::memchr(from, carriageReturn, end_ - position_);
    if (lineEnd == nullptr) {
      position_ = end_;
      continue;
    }
    position_ += static_cast<std::size_t>(static_cast<const Byte*>(lineEnd) - from) + 1;
    // The LF of a CR LF may stand in the next chunk.
    if (available() && buffer_[position_] == lineFeed) ++position_;
    return;
  }
}

void TextReader::close() {
  if (!file_.isOpen()) {
    storeStatus(103);
    return;
  }
  if (const StatusCode code = file_.close(); code != 0) storeStatus(code);
}

}  // namespace frame
