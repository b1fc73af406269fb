// SPDX-License-Identifier: MIT
// The one pass over the text: every line of the input goes through a
// tool's edit (line_edit.h) or, when the edit would leave it as it is,
// straight to the output. The block scan (line_marks.h) finds the line
// ends of the bytes at hand and the lines the edit looks at; the lines
// between two of them are copied in one move, and the edit writes the rest.
// The line step takes, one line at a time, what the scan leaves: a line
// longer than half the buffer, which it hands over in pieces, and the last
// line of a text without a line end.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "frame/io_status.h"
#include "frame/lines/line_edit.h"
#include "frame/lines/line_marks.h"
#include "frame/lines/text_reader.h"
#include "frame/lines/text_writer.h"

namespace frame {

class LinePass {
 public:
  // Without the scan every line takes the line step: the scan is checked
  // against it.
  LinePass(TextReader& input, TextWriter& output, bool scanBlocks)
      : input_(input), output_(output), scanBlocks_(scanBlocks) {}

  // Runs the edit over the whole input.
  template <class Edit>
  void run(Edit& edit);

 private:
  static constexpr std::size_t none = ~std::size_t{0};
  static constexpr Byte carriageReturn = 13, lineFeed = 10;

  template <class Edit>
  void scanWindow(Edit& edit);
  template <bool byLength, bool oddEnds, class Edit>
  std::size_t walkLines(Edit& edit, const Byte* base, std::size_t length);
  template <class Edit>
  void stepLine(Edit& edit);
  template <class Edit>
  void countLines(Edit& edit, std::uint64_t count) {
    if constexpr (requires { edit.linesRead(count); }) edit.linesRead(count);
  }
  void makeMasks(std::size_t words);
  // The first bit set at or after bit from of a mask of words words, or none.
  static std::size_t nextBit(const std::uint64_t* mask, std::size_t words, std::size_t from);
  // The last bit set at or after bit from, or none.
  static std::size_t lastBit(const std::uint64_t* mask, std::size_t words, std::size_t from);

  TextReader& input_;
  TextWriter& output_;
  bool scanBlocks_;
  std::unique_ptr<std::uint64_t[]> lineEnds_, events_;
  std::size_t maskCapacity_ = 0;
  std::size_t words_ = 0;  // of the window at hand
  bool lastEdited_ = false;  // the last line taken went through the edit
};

template <class Edit>
void LinePass::run(Edit& edit) {
  for (;;) {
    if (scanBlocks_) {
      scanWindow(edit);
      checkIo();
      const bool more = input_.readMoreOfLine();
      checkIo();
      if (more) continue;
    }
    const bool ended = input_.atEnd();
    checkIo();
    if (ended) break;
    stepLine(edit);
    checkIo();
  }
  LineOutput output(output_);
  edit.finish(output, lastEdited_);
  checkIo();
}

template <class Edit>
void LinePass::stepLine(Edit& edit) {
  input_.actOnBreak();
  countLines(edit, 1);
  for (bool first = true;; first = false) {
    bool last;
    const ByteView bytes = input_.piece(last);
    // Made after the read, which may store a failure that stops the writes.
    LineOutput output(output_);
    const LinePiece piece{bytes, first, last, lastEdited_};
    const Edited done = edit.edit(piece, output);
    if (done.asItStands) writePiece(output, {bytes.subspan(done.bytes), first, last, lastEdited_});
    if (last) break;
    input_.consume(done.asItStands ? bytes.size() : done.bytes);
  }
  input_.endLine();
  lastEdited_ = true;
}

template <class Edit>
void LinePass::scanWindow(Edit& edit) {
  input_.actOnBreak();
  const TextReader::Window window = input_.window();
  std::size_t length = static_cast<std::size_t>(window.end - window.from);
  // A CR last may be followed by the LF of its line end: it waits.
  if (!window.dataEnded && length > 0 && window.from[length - 1] == carriageReturn) --length;
  if (length == 0) return;
  words_ = (length + 63) / 64;
  makeMasks(words_);
  const LineLooks looks = edit.looks();
  constexpr bool counts = requires { edit.linesRead(std::uint64_t{}); };
  std::uint64_t lines = 0;
  const bool oddEnds = markLines({window.from, length, input_.lineEnds(), looks.firstByte, looks.empty,
                                  lineEnds_.get(), events_.get(), counts ? &lines : nullptr});
  countLines(edit, lines);
  // Most windows hold the writer's line ends only: their walk need not
  // look at each one.
  std::size_t taken;
  if (looks.byLength()) {
    taken = oddEnds ? walkLines<true, true>(edit, window.from, length) : walkLines<true, false>(edit, window.from, length);
  } else {
    taken = oddEnds ? walkLines<false, true>(edit, window.from, length) : walkLines<false, false>(edit, window.from, length);
  }
  input_.moveTo(window.from + taken);
}

// Goes over the lines that end within the length from base on; gives where
// the first line that does not end there begins. Without oddEnds every
// line end there is the writer's.
template <bool byLength, bool oddEnds, class Edit>
std::size_t LinePass::walkLines(Edit& edit, const Byte* base, std::size_t length) {
  const bool dos = input_.lineEnds() == LineEnds::dos;
  const Byte lineEnd = dos ? carriageReturn : lineFeed;
  const LineLooks looks = edit.looks();
  // Locals, which the writes to the output cannot touch.
  const std::uint64_t* const lineEnds = lineEnds_.get();
  const std::uint64_t* const events = events_.get();
  const std::size_t words = words_;
  bool lastEdited = lastEdited_;
  // Whether the line at p begins as the edit's looks say.
  const auto looksAt = [&](std::size_t p) {
    const Byte first = base[p];
    if (static_cast<int>(first) == looks.firstByte) return true;
    return looks.empty && (first == lineEnd || (!dos && first == carriageReturn && base[p + 1] == lineFeed));
  };
  // A line end that is not the writer's: a lone CR, or a CR LF in a Unix
  // text, whose line the pass ends with the writer's line end.
  // (The byte before the window is no CR.)
  const auto odd = [&](std::size_t end) {
    if constexpr (!oddEnds) return false;
    return dos ? base[end + 1] != lineFeed : end > 0 && base[end - 1] == carriageReturn;
  };
  const auto after = [&](std::size_t end) -> std::size_t {
    if constexpr (!oddEnds) return end + (dos ? 2 : 1);
    return end + (dos && base[end + 1] == lineFeed ? 2 : 1);
  };

  LineOutput output(output_);
  std::size_t p = 0;     // the start of the line at hand
  std::size_t span = 0;  // the bytes from here to p go out unchanged
  // The lines from p to the one that ends at end pass unchanged; the last
  // of them gets the writer's line end if its own is another.
  const auto passUnchanged = [&](std::size_t end) {
    lastEdited = false;
    if (odd(end)) {
      output.letThrough(base + span, base + (dos || end == 0 ? end : end - 1));
      output.writeLineEnd();
      span = end + 1;
    }
    p = after(end);
  };
  bool wanted = edit.wantsNextLine();
  while (p < length) {
    std::size_t end = none;  // of the line at p, once known
    if (!wanted) {
      if constexpr (byLength) {
        if (!looks.every) {
          // Lines no longer than the edit looks at pass as they stand; their
          // ends are taken a bit at a time, up to a longer line or an odd end.
          std::size_t word = p / 64;
          std::uint64_t bits = lineEnds[word] & (~std::uint64_t{0} << (p % 64));
          for (;;) {
            while (bits == 0 && ++word < words) bits = lineEnds[word];
            if (bits == 0) break;
            const std::size_t at = 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (at - p > looks.longerThan || odd(at)) {
              end = at;
              break;
            }
            lastEdited = false;
            p = after(at);
          }
          if (end == none) break;
          if (end - p <= looks.longerThan) {
            passUnchanged(end);
            continue;
          }
        }
      } else if (!looksAt(p)) {
        // The lines from p on pass unchanged, up to the next line end that
        // needs a look.
        const std::size_t event = nextBit(events, words, p);
        if (event == none) {
          const std::size_t lastEnd = lastBit(lineEnds, words, p);
          if (lastEnd == none) break;
          lastEdited = false;
          p = after(lastEnd);
          break;
        }
        passUnchanged(event);
        continue;
      }
    }
    // The line at p goes through the edit.
    if (end == none) end = nextBit(lineEnds, words, p);
    if (end == none) break;
    const bool oddEnd = odd(end);
    const std::size_t textEnd = !dos && oddEnd && end > p ? end - 1 : end;
    output.letThrough(base + span, base + p);
    const Edited done = edit.edit(LinePiece{ByteView(base + p, textEnd - p), true, true, lastEdited}, output);
    lastEdited = true;
    wanted = edit.wantsNextLine();
    const std::size_t next = after(end);
    if (!done.asItStands) {
      span = next;  // the edit wrote the line
    } else if (oddEnd) {
      output.letThrough(base + p + done.bytes, base + textEnd);
      output.writeLineEnd();
      span = next;
    } else {
      span = p + done.bytes;  // the line goes on with the lines after it
    }
    p = next;
  }
  output.letThrough(base + span, base + p);
  output.release();
  lastEdited_ = lastEdited;
  return p;
}

inline std::size_t LinePass::nextBit(const std::uint64_t* mask, std::size_t words, std::size_t from) {
  std::size_t word = from / 64;
  if (word >= words) return none;
  std::uint64_t bits = mask[word] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++word == words) return none;
    bits = mask[word];
  }
  return 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
}

inline std::size_t LinePass::lastBit(const std::uint64_t* mask, std::size_t words, std::size_t from) {
  const std::size_t first = from / 64;
  for (std::size_t word = words; word-- > first;) {
    std::uint64_t bits = mask[word];
    if (word == first) bits &= ~std::uint64_t{0} << (from % 64);
    if (bits != 0) return 64 * word + 63 - static_cast<std::size_t>(std::countl_zero(bits));
  }
  return none;
}

inline void LinePass::makeMasks(std::size_t words) {
  if (words <= maskCapacity_) return;
  lineEnds_ = std::make_unique<std::uint64_t[]>(words);
  events_ = std::make_unique<std::uint64_t[]>(words);
  maskCapacity_ = words;
}

}  // namespace frame
