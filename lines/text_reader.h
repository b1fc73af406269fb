// SPDX-License-Identifier: MIT
// An input text file, read in large chunks into one buffer of a fixed
// size. The line pass looks at the buffer's bytes where they stand (a
// window); a line longer than the buffer goes through in pieces, so that
// no line is ever held whole. Every operation that reads may end the run:
// the read failed (checked at the caller's site), or the break key left a
// read that waited for a pipe or FIFO.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lines/line_ends.h"
#include "lines/line_file_settings.h"
#include "lines/padded_buffer.h"
#include "lines/stop.h"
#include "lines/utf8.h"
#include "platform/host_file.h"

namespace lines {

class TextReader {
 public:
  explicit TextReader(LineFileSettings settings = {}, const LineGrammar& grammar = dosLines)
      : settings_(settings), grammar_(grammar) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens an existing file for reading; gives how the open went. Only the
  // break key, leaving an open that waits (a FIFO without a writer), ends
  // the run.
  Outcome<platform::Result<void>> open(const char* name);
  // Reads the standard input stream (the name "-").
  Outcome<platform::Result<void>> openStandardInput();
  bool isOpen() const { return file_.isOpen(); }
  const platform::HostFile& file() const { return file_; }
  const LineGrammar& grammar() const { return grammar_; }
  Outcome<void> close(CheckSite site = {});

  // True when there is no more data: the end of the file, or in a DOS
  // text a Ctrl-Z.
  Outcome<bool> atEnd(CheckSite site = {});
  // At the start of the text: reads on until the bytes at hand hold its
  // first line end, 64 KiB, or its end, however the reads are cut, and
  // gives the bytes at hand (64 KiB at most, up to a Ctrl-Z that ends the
  // data), which the notes look at.
  struct FirstBytes {
    ByteView bytes;
    bool more;  // bytes of the text follow them
  };
  Outcome<FirstBytes> readFirstBytes(CheckSite site = {});
  // At the start of the text: takes a UTF-8 byte-order mark, if the text
  // begins with one; gives whether it did.
  Outcome<bool> takeByteOrderMark(CheckSite site = {});

  // The bytes at hand from the current position on, which is a line's
  // start. Two zeros stand right behind them, so the block scan's look
  // past a line end finds no line end there; the byte before them is a
  // zero at the data's start, else the end byte of the line before (never
  // a CR in a Unix text, where the scan looks back for one). Nothing is
  // read.
  struct Window {
    PaddedBytes bytes;
    bool dataEnded;  // nothing comes after them
  };
  Window window() const;
  // The block scan looked at the window's bytes up to end and found a
  // Ctrl-Z among them, or not. Gives true when it did and the data now
  // ends at the first one (the window is shorter).
  bool scannedTo(const Byte* end, bool ctrlZ);
  // The current position moves on to at, a line's start within the window.
  void moveTo(const Byte* at) { position_ = static_cast<std::size_t>(at - data()); }
  // More data behind the line at the position, while it takes at most half
  // of the buffer; false when none came (the end, or a long line). The
  // bytes read are the block scan's to look at for a Ctrl-Z.
  Outcome<bool> readMoreOfLine(CheckSite site = {});

  // The current line's bytes at hand: up to its line end (last is then
  // true), or, for a line longer than the buffer holds, as many as it
  // holds. Only the last piece of a line that is not empty may be empty.
  struct Piece {
    PaddedBytes bytes;  // without the line end
    bool last;
  };
  Outcome<Piece> piece(CheckSite site = {});
  // The first count bytes of a piece that is not the last are taken.
  void consume(std::size_t count) { position_ += count; }
  // After the last piece: its bytes and the line end are taken.
  Outcome<void> endLine(CheckSite site = {});

 private:
  Byte* data() { return buffer_.data() + front_; }
  const Byte* data() const { return buffer_.data() + front_; }
  // The offset of the first line-end byte at or after from; end_ if none.
  std::size_t nextLineEnd(std::size_t from) const;
  // Makes the next byte available; false when there is none. After
  // ready(), which has looked at the bytes at hand.
  Outcome<bool> available(CheckSite site);
  // Keeps the bytes from the position on at the buffer's front and reads
  // more behind them; false at the end of the data. Unless the scan looks
  // at them, the bytes read are looked at for a Ctrl-Z at once.
  Outcome<bool> refill(CheckSite site, bool scanLooks = false);
  // The data ends at the first Ctrl-Z from checkedEnd_ on, if the grammar
  // ends it there.
  void lookForCtrlZ();
  // Fails when the file is not open for reading; then looks for a Ctrl-Z
  // in the bytes at hand that no one looked at yet.
  Outcome<void> ready(CheckSite site);
  Outcome<void> allocateBuffer(CheckSite site);
  // Fails with Code::notOpenForReading when the file is not open for reading.
  Outcome<void> inputCheck(CheckSite site) const;

  LineFileSettings settings_;
  const LineGrammar& grammar_;
  platform::HostFile file_;
  PaddedBuffer buffer_;
  std::size_t capacity_ = 0;  // of the data; the buffer holds an alignment more
  std::size_t front_ = 0;     // where the data begins in the buffer; it moves at a refill
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::size_t checkedEnd_ = 0;  // the bytes before it hold no Ctrl-Z that ends the data
  std::size_t pieceEnd_ = 0;  // where the last piece's line end stands
  bool dataEnded_ = false;    // end of file or Ctrl-Z: nothing more is read
};

}  // namespace lines
