// An input text file read line by line. A line ends at CR, and an LF right
// after the CR belongs to the line end; an LF alone is data. A Ctrl-Z ends
// the readable data wherever it stands. The host file is read ahead in
// large chunks, so a line costs no system call.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>

#include "frame/io_status.h"
#include "frame/text_line.h"
#include "platform/host_file.h"

namespace frame {

class TextReader {
 public:
  static constexpr std::size_t chunkSize = 128 * 1024;
  static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens an existing file for reading; a failure stores its code.
  void open(ByteView name);
  bool isOpen() const { return file_.isOpen(); }
  // True when the next byte is Ctrl-Z or there is no more data.
  bool atEnd();
  // The rest of the current line, then its line end is skipped.
  void readLine(TextLine& line) {
    readText(line, unlimited);
    skipLine();
  }
  // The bytes of the current line up to its end or the capacity.
  void readText(TextLine& line, std::size_t capacity);
  // Discards the rest of the current line and its line end.
  void skipLine();
  void close();

 private:
  // Makes the next byte available; false when there is none.
  bool available() { return position_ < end_ || refill(); }
  bool refill();
  // Stores 104 and gives false when the file is not open for reading.
  bool inputCheck();

  platform::HostFile file_;
  std::unique_ptr<Byte[]> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool dataEnded_ = false;  // end of file or Ctrl-Z: nothing more is read
};

}  // namespace frame
