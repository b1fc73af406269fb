// SPDX-License-Identifier: MIT
// The one pass over the text: every line of the input goes through a
// tool's edit (line_edit.h) or, when the edit would leave it as it is,
// straight to the output. The block scan (line_marks.h) finds the line
// ends of the bytes at hand and the lines the edit looks at; the lines
// between two of them are copied in one move, and the edit writes the rest;
// a rule stated as patches writes them through the patch walk
// (patch_walk.h) where a window has no odd line ends. The line step takes, one line at a time, what the scan leaves: a line
// longer than half the buffer, which it hands over in pieces, and the last
// line of a text without a line end.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lines/line_edit.h"
#include "lines/line_marks.h"
#include "lines/line_output.h"
#include "lines/line_patch.h"
#include "lines/patch_walk.h"
#include "lines/stop.h"
#include "lines/text_reader.h"
#include "lines/text_writer.h"
#include "platform/signals.h"

namespace lines {

class LinePass {
 public:
  // Without the scan every line takes the line step: the scan is checked
  // against it. With byteOrderMark a UTF-8 byte-order mark that begins the
  // text begins the output, and is no part of the first line.
  LinePass(TextReader& input, TextWriter& output, bool scanBlocks, bool byteOrderMark = false)
      : input_(input), writer_(output), scanBlocks_(scanBlocks), byteOrderMark_(byteOrderMark) {}
  LinePass(const LinePass&) = delete;
  LinePass& operator=(const LinePass&) = delete;
  ~LinePass() {
    std::free(lineEnds_);
    std::free(events_);
  }

  // Runs the edit over the whole input.
  template <class Edit>
  Outcome<void> run(Edit& edit);

 private:
  static constexpr std::size_t none = ~std::size_t{0};

  template <class Edit, const LineGrammar& grammar, bool byLength, bool oddEnds>
  class WindowWalk;

  // The break key is acted on at every window and every piece of a line
  // taken.
  static Outcome<void> breakCheck() {
    if (platform::breakRequested()) [[unlikely]]
      return Stop::breakKey();
    return {};
  }
  template <class Edit>
  Outcome<void> scanWindow(Edit& edit);
  // Each walk is a function of its own, the edit inlined into it.
  template <const LineGrammar& grammar, bool byLength, bool oddEnds, class Edit>
  [[gnu::noinline]] Outcome<void> walkWindow(Edit& edit, PaddedBytes bytes);
  template <bool byLength, bool oddEnds, class Edit>
  Outcome<void> walkWindowOf(Edit& edit, PaddedBytes bytes);
  // A rule's patches applied to a window without odd line ends
  // (patch_walk.h).
  template <const LineGrammar& grammar, class Edit>
  [[gnu::noinline]] Outcome<void> patchWindow(Edit& edit, PaddedBytes bytes, bool events);
  template <class Edit>
  [[gnu::noinline]] Outcome<void> stepLine(Edit& edit);
  template <class Edit>
  static Outcome<void> countLines(Edit& edit, std::uint64_t count) {
    if constexpr (requires { edit.linesRead(count); }) return edit.linesRead(count);
    return {};
  }
  Outcome<void> makeMasks(std::size_t words);
  // The first bit set at or after bit from of a mask of words words, or none.
  static std::size_t nextBit(const std::uint64_t* mask, std::size_t words, std::size_t from);
  // The last bit set at or after bit from, or none.
  static std::size_t lastBit(const std::uint64_t* mask, std::size_t words, std::size_t from);

  TextReader& input_;
  TextWriter& writer_;
  bool scanBlocks_;
  bool byteOrderMark_;
  std::uint64_t* lineEnds_ = nullptr;
  std::uint64_t* events_ = nullptr;
  std::size_t maskCapacity_ = 0;
  bool lastEdited_ = false;  // the last line taken went through the edit
};

template <class Edit>
Outcome<void> LinePass::run(Edit& edit) {
  if (byteOrderMark_ && TRY(input_.takeByteOrderMark())) {
    LineOutput output(writer_);
    TRY(output.write(utf8::byteOrderMark));
  }
  for (;;) {
    if (scanBlocks_) {
      TRY(scanWindow(edit));
      if (TRY(input_.readMoreOfLine())) continue;
    }
    if (TRY(input_.atEnd())) break;
    TRY(stepLine(edit));
  }
  LineOutput output(writer_);
  return edit.atEnd(output, lastEdited_);
}

template <class Edit>
Outcome<void> LinePass::stepLine(Edit& edit) {
  TRY(breakCheck());
  LineOutput output(writer_);
  TRY(countLines(edit, 1));
  for (bool first = true;; first = false) {
    // A line may be endless (/dev/zero): the break key is acted on at
    // each of its pieces.
    if (!first) TRY(breakCheck());
    const TextReader::Piece piece = TRY(input_.piece());
    const LinePiece given{piece.bytes, first, piece.last, lastEdited_};
    const Edited done = TRY(edit.edit(given, output));
    if (done.asItStands) TRY(writePiece(output, {piece.bytes.subspan(done.bytes), first, piece.last, lastEdited_}));
    if (piece.last) break;
    input_.consume(done.asItStands ? piece.bytes.size() : done.bytes);
  }
  TRY(input_.endLine());
  lastEdited_ = true;
  return {};
}

// One walk over the lines that end within a window: those the edit looks
// at go through it, the others are let through as they stand. Without
// oddEnds every line end there is the writer's.
template <class Edit, const LineGrammar& grammar, bool byLength, bool oddEnds>
class LinePass::WindowWalk {
 public:
  WindowWalk(Edit& edit, LineOutput& output, PaddedBytes window,
             const std::uint64_t* lineEnds, const std::uint64_t* events, bool lastEdited)
      : edit_(edit), output_(output), looks_(edit.looks()), window_(window),
        base_(window.data()), words_((window.size() + 63) / 64), lineEnds_(lineEnds), events_(events),
        lastEdited_(lastEdited) {}

  // Walks the lines; gives where the first line that does not end in the
  // window begins.
  Outcome<std::size_t> walk() {
    for (bool wanted = edit_.wantsNextLine(); p_ < window_.size(); wanted = edit_.wantsNextLine()) {
      const std::size_t end = wanted ? nextEnd() : TRY(passUnlooked());
      if (end == none) break;
      TRY(editLine(end));
    }
    TRY(output_.letThrough(base_ + span_, base_ + p_));
    TRY(output_.release());
    return p_;
  }
  bool lastEdited() const { return lastEdited_; }

 private:
  // The end of the line at p_, or none when it does not end in the window.
  std::size_t nextEnd() const { return nextBit(lineEnds_, words_, p_); }
  // Whether the line at p_ begins as the edit's looks say.
  bool looksAtLine() const {
    if (static_cast<int>(base_[p_]) == looks_.firstByte) return true;
    return looks_.empty && grammar.emptyLineAt(base_ + p_);
  }
  bool odd(std::size_t end) const {
    if constexpr (!oddEnds) return false;
    return grammar.oddEnd(base_ + end, base_);
  }
  std::size_t after(std::size_t end) const {
    if constexpr (!oddEnds) return end + grammar.afterWritersEnd();
    return static_cast<std::size_t>(grammar.nextLine(base_ + end) - base_);
  }

  // Lets the lines from p_ on that the edit need not see through as they
  // stand; gives the end of the next line it must see, or none at the
  // window's end (p_ then at the first line that does not end there).
  Outcome<std::size_t> passUnlooked() {
    if constexpr (byLength) {
      if (looks_.every) return nextEnd();
      if constexpr (!oddEnds) return passShortLines();
      // The line ends are taken a bit at a time, up to a longer line.
      std::size_t word = p_ / 64;
      std::uint64_t bits = lineEnds_[word] & (~std::uint64_t{0} << (p_ % 64));
      for (;;) {
        while (bits == 0 && ++word < words_) bits = lineEnds_[word];
        if (bits == 0) return none;
        const std::size_t at = 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
        bits &= bits - 1;
        if (at - p_ > looks_.longerThan) return at;
        TRY(passUnchanged(at));
      }
    } else {
      if (looksAtLine()) return nextEnd();
      for (;;) {
        // Up to the next line end that needs a look, the lines pass.
        const std::size_t event = nextBit(events_, words_, p_);
        if (event == none) {
          const std::size_t lastEnd = lastBit(lineEnds_, words_, p_);
          if (lastEnd != none) TRY(passUnchanged(lastEnd));
          return none;
        }
        TRY(passUnchanged(event));
        if (p_ >= window_.size()) return none;
        // Without odd ends an event is a line end before a line the edit
        // looks at; an odd one may stand before any line.
        if (!oddEnds || looksAtLine()) return nextEnd();
      }
    }
  }

  // passUnlooked of lines looked at by their length, where every line end
  // is the writer's: a word of line ends is taken whole when none of its
  // lines can be longer, as its first line end and its span show.
  std::size_t passShortLines() {
    constexpr std::size_t lineEnd = grammar.afterWritersEnd();
    const std::size_t longest = looks_.longerThan;
    std::size_t word = p_ / 64;
    std::uint64_t bits = lineEnds_[word] & (~std::uint64_t{0} << (p_ % 64));
    std::size_t start = p_;  // of the line that ends at the next bit
    for (;;) {
      while (bits == 0) {
        if (++word == words_) {
          passShortTo(start);
          return none;
        }
        bits = lineEnds_[word];
      }
      const std::size_t first = 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
      if (first - start > longest) {
        passShortTo(start);
        return first;
      }
      start = first + lineEnd;
      const std::size_t last = 64 * word + 63 - static_cast<std::size_t>(std::countl_zero(bits));
      if (last - first > longest + lineEnd) {
        // A line between two line ends of the word may be longer.
        for (bits &= bits - 1; bits != 0; bits &= bits - 1) {
          const std::size_t at = 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
          if (at - start > longest) {
            passShortTo(start);
            return at;
          }
          start = at + lineEnd;
        }
      } else {
        start = last + lineEnd;
      }
      bits = 0;
    }
  }
  void passShortTo(std::size_t start) {
    if (start != p_) lastEdited_ = false;
    p_ = start;
  }

  // The lines from p_ to the one that ends at end pass unchanged; the last
  // of them gets the writer's line end if its own is another.
  Outcome<void> passUnchanged(std::size_t end) {
    lastEdited_ = false;
    if (odd(end)) {
      TRY(output_.letThrough(base_ + span_, grammar.textEnd(base_ + end, base_ + p_)));
      TRY(output_.writeLineEnd());
      span_ = after(end);
    }
    p_ = after(end);
    return {};
  }

  // The line at p_, which ends at end, goes through the edit.
  Outcome<void> editLine(std::size_t end) {
    const bool oddEnd = odd(end);
    // Without odd ends the line's text ends where its line end begins.
    const std::size_t textEnd =
        oddEnds ? static_cast<std::size_t>(grammar.textEnd(base_ + end, base_ + p_) - base_) : end;
    TRY(output_.letThrough(base_ + span_, base_ + p_));
    const Edited done = TRY(edit_.edit(LinePiece{window_.subspan(p_, textEnd - p_), true, true, lastEdited_}, output_));
    lastEdited_ = true;
    const std::size_t next = after(end);
    if (!done.asItStands) {
      span_ = next;  // the edit wrote the line
    } else if (oddEnd) {
      TRY(output_.letThrough(base_ + p_ + done.bytes, base_ + textEnd));
      TRY(output_.writeLineEnd());
      span_ = next;
    } else {
      span_ = p_ + done.bytes;  // the line goes on with the lines after it
    }
    p_ = next;
    return {};
  }

  Edit& edit_;
  LineOutput& output_;
  const LineLooks looks_;
  const PaddedBytes window_;
  const Byte* const base_;
  const std::size_t words_;
  const std::uint64_t* const lineEnds_;
  const std::uint64_t* const events_;
  bool lastEdited_;
  std::size_t p_ = 0;     // the start of the line at hand
  std::size_t span_ = 0;  // the bytes from here to p_ go out unchanged
};

template <class Edit>
Outcome<void> LinePass::scanWindow(Edit& edit) {
  TRY(breakCheck());
  const LineGrammar& grammar = input_.grammar();
  const LineLooks looks = edit.looks();
  constexpr bool counts = requires { edit.linesRead(std::uint64_t{}); };
  std::uint64_t lines = 0;
  PaddedBytes bytes;
  Marks marks;
  // A Ctrl-Z that the scan finds ends the data there: the shorter window
  // is scanned again.
  do {
    const TextReader::Window window = input_.window();
    std::size_t length = window.bytes.size();
    // An end byte last may be followed by the partner of its line end: it
    // waits for the next read.
    if (!window.dataEnded && grammar.partnerAfter && length > 0 && window.bytes[length - 1] == grammar.end) --length;
    if (length == 0) return {};
    bytes = window.bytes.first(length);
    TRY(makeMasks((length + 63) / 64));
    marks = markLines({bytes, grammar, looks.firstByte, looks.empty, lineEnds_, events_, counts ? &lines : nullptr});
  } while (input_.scannedTo(bytes.data() + bytes.size(), marks.ctrlZ));
  const bool oddEnds = marks.oddEnds;
  TRY(countLines(edit, lines));
  if constexpr (PatchingEdit<Edit>) {
    if (!oddEnds && writer_.buffered())
      return &grammar == &dosLines ? patchWindow<dosLines>(edit, bytes, marks.events)
                                       : patchWindow<unixLines>(edit, bytes, marks.events);
  }
  // Most windows hold the writer's line ends only: their walk need not
  // look at each one.
  if (looks.byLength())
    return oddEnds ? walkWindowOf<true, true>(edit, bytes) : walkWindowOf<true, false>(edit, bytes);
  return oddEnds ? walkWindowOf<false, true>(edit, bytes) : walkWindowOf<false, false>(edit, bytes);
}

// Each walk knows its line ends as constants.
template <bool byLength, bool oddEnds, class Edit>
Outcome<void> LinePass::walkWindowOf(Edit& edit, PaddedBytes bytes) {
  if (&input_.grammar() == &dosLines) return walkWindow<dosLines, byLength, oddEnds>(edit, bytes);
  assert(&input_.grammar() == &unixLines);
  return walkWindow<unixLines, byLength, oddEnds>(edit, bytes);
}

template <const LineGrammar& grammar, bool byLength, bool oddEnds, class Edit>
Outcome<void> LinePass::walkWindow(Edit& edit, PaddedBytes bytes) {
  // The window's own output: its cursor is local, which the writes through
  // it cannot touch.
  LineOutput output(writer_);
  output.letThroughFrom(bytes);
  WindowWalk<Edit, grammar, byLength, oddEnds> walk(edit, output, bytes, lineEnds_, events_, lastEdited_);
  const std::size_t taken = TRY(walk.walk());
  lastEdited_ = walk.lastEdited();
  input_.moveTo(bytes.data() + taken);
  return {};
}

template <const LineGrammar& grammar, class Edit>
Outcome<void> LinePass::patchWindow(Edit& edit, PaddedBytes bytes, bool events) {
  using Walk = PatchWalk<grammar, Edit>;
  constexpr std::size_t block = 64;
  const std::size_t words = (bytes.size() + block - 1) / block;
  const std::size_t lastEnd = lastBit(lineEnds_, words, 0);
  if (lastEnd == none) return {};
  const std::size_t limit = lastEnd + grammar.afterWritersEnd();
  const bool afterMark = lastEdited_ && edit.markedLast();
  Walk walk(edit, bytes, limit, lineEnds_, events_, afterMark);
  // A window without a line the rule looks at is let through whole by the
  // general walk, which writes a long span from where it stands.
  if (!walk.patchesAny(events)) return walkWindowOf<false, false>(edit, bytes);
  LineOutput output(writer_);
  for (std::size_t at = 0; at < limit;) {
    const std::size_t fits = walk.fits(output.room());
    if (fits == 0) {
      // Too little room for a block: it goes through a buffer of its own.
      Byte staged[Walk::stagingSize];
      const std::size_t end = std::min(limit, at + block);
      TRY(output.write(ByteView(staged, static_cast<std::size_t>(walk.patch(at, end, staged) - staged))));
      at = end;
      continue;
    }
    const std::size_t end = std::min(limit, at + fits);
    output.at_ = walk.patch(at, end, output.at_);
    at = end;
  }
  // Where the next window goes on: after the last line, and what the rule
  // saw of it.
  const std::size_t seen = walk.lastSeen();
  lastEdited_ = seen != none && nextBit(lineEnds_, words, seen) == lastEnd;
  edit.sawLast(lastEdited_ && walk.lastMarked(), lastEdited_ && walk.lastDropped());
  input_.moveTo(bytes.data() + limit);
  return {};
}

inline Outcome<void> LinePass::makeMasks(std::size_t words) {
  if (words <= maskCapacity_) return {};
  std::free(lineEnds_);
  std::free(events_);
  lineEnds_ = static_cast<std::uint64_t*>(std::malloc(words * sizeof *lineEnds_));
  events_ = static_cast<std::uint64_t*>(std::malloc(words * sizeof *events_));
  maskCapacity_ = lineEnds_ != nullptr && events_ != nullptr ? words : 0;
  if (maskCapacity_ == 0) return Stop::at(Code::outOfMemory);
  return {};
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

}  // namespace lines
