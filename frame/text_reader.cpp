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

// A mapped page that vanished (another program cut the file short) is a
// read fault: the run stops with its message, from the signal handler.
StopMessage mappedReadFault;
void showMappedReadFault() { platform::writeStandardOutput(mappedReadFault.text, mappedReadFault.length); }

}  // namespace

void TextReader::open(ByteView name) {
  if (file_.isOpen()) close();
  if (const StatusCode code = file_.openForReading(std::string(name.begin(), name.end())); code != 0) {
    storeStatus(code);
    return;
  }
  knownSize_ = file_.size();
  // Files that tell no size (those of /proc) are read, not mapped.
  mapped_ = !file_.isCharacterDevice() && knownSize_ > 0;
  nextOffset_ = 0;
  if (mapped_ && mappedReadFault.length == 0) {
    mappedReadFault = stopMessage(platform::code::readFault, ErrorPlace::of(CheckSite()));
    platform::setMappedReadFaultHook(showMappedReadFault);
  }
}

bool TextReader::inputCheck() {
  if (statusPending()) return false;
  if (!file_.isOpen()) {
    storeStatus(104);
    return false;
  }
  return true;
}

bool TextReader::mapNextWindow() {
  // A file that grew since it was last looked at is read on to its new end.
  if (nextOffset_ >= knownSize_) knownSize_ = file_.size();
  if (nextOffset_ >= knownSize_) {
    position_ = end_ = 0;  // the window stays, for the line lent from it
    return true;
  }
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(sizes_.mapWindow, knownSize_ - nextOffset_));
  releaseLoan();
  if (!window_.map(file_.descriptor(), nextOffset_, length)) return false;
  data_ = window_.data();
  position_ = 0;
  end_ = length;
  windowStart_ = nextOffset_;
  nextOffset_ += length;
  return true;
}

void TextReader::stopAtCtrlZ(std::size_t start) {
  if (const void* stop = std::memchr(data_ + start, ctrlZ, end_ - start)) {
    end_ = static_cast<std::size_t>(static_cast<const Byte*>(stop) - data_);
    dataEnded_ = true;
  }
}

bool TextReader::lendLineFromWindow(TextLine& line, std::size_t scanned) {
  stopAtCtrlZ(scanned);
  const bool dataEnds = dataEnded_ || nextOffset_ >= knownSize_;
  // The byte before is searched again: a CR there waited for the byte after it.
  const auto* lineEnd = static_cast<const Byte*>(std::memchr(data_ + scanned - 1, carriageReturn, end_ - (scanned - 1)));
  if (lineEnd != nullptr && (lineEnd + 1 < data_ + end_ || dataEnds)) {
    line.refer(data_ + position_, static_cast<std::size_t>(lineEnd - data_) - position_, &borrower_);
    position_ = static_cast<std::size_t>(lineEnd - data_) + 1;
    if (position_ < end_ && data_[position_] == lineFeed) ++position_;
    return true;
  }
  if (lineEnd == nullptr && dataEnds) {
    line.refer(data_ + position_, end_ - position_, &borrower_);
    position_ = end_;
    return true;
  }
  return false;
}

bool TextReader::readAcrossWindows(TextLine& line) {
  if (position_ == end_ || dataEnded_) return false;
  const std::uint64_t lineStart = windowStart_ + position_;
  const std::uint64_t start = lineStart - lineStart % platform::pageSize();
  std::size_t scanned = static_cast<std::size_t>(windowStart_ + end_ - start);  // searched for CR and Ctrl-Z
  // First a window of the usual size from the line's page on; for a longer
  // line, the window is made twice as long until the line fits.
  bool moving = start > windowStart_;
  for (std::uint64_t wanted = moving ? sizes_.mapWindow : 2 * std::uint64_t{end_};; wanted *= 2) {
    if (start + wanted > knownSize_) knownSize_ = file_.size();
    const std::uint64_t length = std::min(wanted, knownSize_ - start);
    if (length <= scanned) return false;  // nothing more to map: read on as usual
    releaseLoan();
    const auto size = static_cast<std::size_t>(length);
    if (!(moving ? window_.map(file_.descriptor(), start, size) : window_.extend(size))) return false;
    moving = false;
    data_ = window_.data();
    windowStart_ = start;
    position_ = static_cast<std::size_t>(lineStart - start);
    end_ = size;
    nextOffset_ = start + length;
    if (lendLineFromWindow(line, scanned)) return true;
    scanned = end_;
  }
}

bool TextReader::readNextChunk() {
  releaseLoan();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<Byte[]>(sizes_.readChunk);
  const auto result = file_.read(buffer_.get(), sizes_.readChunk);
  if (result.code != 0) {
    storeStatus(result.code);
    return false;
  }
  data_ = buffer_.get();
  position_ = 0;
  end_ = result.count;
  return true;
}

bool TextReader::refill() {
  if (dataEnded_) return false;
  if (mapped_ && !mapNextWindow()) {
    // The host would not map this file: it is read from here on.
    mapped_ = false;
    file_.seek(nextOffset_);
  }
  if (!mapped_ && !readNextChunk()) return false;
  if (end_ == 0) {
    dataEnded_ = true;
    return false;
  }
  stopAtCtrlZ(0);
  return end_ > 0;
}

bool TextReader::atEndOfData() {
  if (!inputCheck()) return false;
  return !available();
}

void TextReader::readText(TextLine& line, std::size_t capacity) {
  line.clear();
  if (!inputCheck()) return;
  while (line.length() < capacity && available()) {
    const Byte* from = data_ + position_;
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
    const Byte* from = data_ + position_;
    const void* lineEnd = std::memchr(from, carriageReturn, end_ - position_);
    if (lineEnd == nullptr) {
      position_ = end_;
      continue;
    }
    position_ += static_cast<std::size_t>(static_cast<const Byte*>(lineEnd) - from) + 1;
    // The LF of a CR LF may stand in the next chunk.
    if (available() && data_[position_] == lineFeed) ++position_;
    return;
  }
}

void TextReader::close() {
  if (!file_.isOpen()) {
    storeStatus(103);
    return;
  }
  releaseLoan();
  window_.unmap();
  data_ = nullptr;
  position_ = end_ = 0;
  dataEnded_ = false;
  if (const StatusCode code = file_.close(); code != 0) storeStatus(code);
}

}  // namespace frame
