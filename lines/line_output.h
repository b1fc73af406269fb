// SPDX-License-Identifier: MIT
// The one way to write a TextWriter: what an edit writes to, behind the
// lines the line pass lets through as they stand. It fills the writer's
// buffer through a cursor of its own, and hands the bytes over to the
// writer when a write does not fit and when it ends. The lines let through
// are copied in one move when the next write comes or the pass is done
// with them, before the reader's buffer changes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>

#include "lines/padded_buffer.h"
#include "lines/stop.h"
#include "lines/text_writer.h"

namespace lines {

class LineOutput {
 public:
  explicit LineOutput(TextWriter& writer)
      : writer_(writer),
        lineEnd_{writer.grammar().written().front(), writer.grammar().written().back()},
        lineEndLength_(writer.grammar().written().size()) {
    assert(!writer_.lent_ && "one LineOutput writes a writer at a time");
    writer_.lent_ = true;
    takeRoom();
  }
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;
  ~LineOutput() {
    giveRoom();
    writer_.lent_ = false;
  }

  Outcome<void> write(ByteView text, CheckSite site = {}) {
    TRY(release(site));
    if (text.size() <= room()) [[likely]] {
      at_ = copyBytes(at_, text);
      return {};
    }
    return slowly([&] { return writer_.writeSlowly(text, false, site); });
  }
  // The text and the writer's line end.
  Outcome<void> writeLine(ByteView text, CheckSite site = {}) {
    TRY(release(site));
    if (text.size() + 2 <= room()) [[likely]] {
      at_ = putLineEnd(copyBytes(at_, text));
      return {};
    }
    return slowly([&] { return writer_.writeSlowly(text, true, site); });
  }
  Outcome<void> writeLineEnd(CheckSite site = {}) { return writeLine({}, site); }
  // The byte count times (an indent of spaces, say).
  Outcome<void> writeRepeated(Byte byte, std::size_t count, CheckSite site = {}) {
    TRY(release(site));
    if (count <= room()) [[likely]] {
      // The fill writes a block even for none, and the cursor may stand
      // nowhere yet.
      if (count != 0) at_ = fillPadded(at_, byte, count);
      return {};
    }
    return slowly([&] { return writer_.writeRepeatedSlowly(byte, count, site); });
  }
  // Bytes of the reader's buffer, copied in blocks past their end.
  Outcome<void> writeFromInput(PaddedBytes text, CheckSite site = {}) {
    TRY(release(site));
    return copyFromInput(text, site);
  }
  Outcome<void> writeLineFromInput(PaddedBytes text, CheckSite site = {}) {
    TRY(release(site));
    if (text.size() + 2 <= room()) [[likely]] {
      at_ = putLineEnd(copyInput(text));
      return {};
    }
    return slowly([&] { return writer_.writeSlowly(text.view(), true, site); });
  }

 private:
  friend class LinePass;

  // The pass: the input's bytes from from to to go out as they stand,
  // after those let through before.
  Outcome<void> letThrough(const Byte* from, const Byte* to, CheckSite site = {}) {
    if (from != heldEnd_) {
      TRY(release(site));
      heldFrom_ = from;
    }
    heldEnd_ = to;
    return {};
  }
  // Copies what was let through.
  Outcome<void> release(CheckSite site = {}) {
    if (heldEnd_ == heldFrom_) [[likely]]
      return {};
    const PaddedBytes held = heldBytes_.part(heldFrom_, heldEnd_);
    heldFrom_ = heldEnd_;
    return copyFromInput(held, site);
  }
  // The reader's bytes that the pass lets through lie within these.
  void letThroughFrom(PaddedBytes window) { heldBytes_ = window; }

  // The copies, into the buffer at to, giving the end.
  static Byte* copyBytes(Byte* to, ByteView text) {
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    return to + text.size();
  }
  Byte* putLineEnd(Byte* to) const {
    // Two bytes always: the second is spare behind a line end of one.
    to[0] = lineEnd_[0];
    to[1] = lineEnd_[1];
    return to + lineEndLength_;
  }
  Byte* copyInput(PaddedBytes text) const {
    // An empty text may stand nowhere, and the cursor too (no room).
    return text.empty() ? at_ : copyPadded(at_, text.data(), text.size());
  }
  Outcome<void> copyFromInput(PaddedBytes text, CheckSite site) {
    if (text.size() <= room()) [[likely]] {
      at_ = copyInput(text);
      return {};
    }
    return slowly([&] { return writer_.writeSlowly(text.view(), false, site); });
  }

  std::size_t room() const { return static_cast<std::size_t>(end_ - at_); }
  void takeRoom() {
    at_ = writer_.roomStart();
    end_ = writer_.roomEnd();
  }
  void giveRoom() { writer_.filledTo(at_); }
  // A write the room does not take goes to the writer itself.
  template <class Write>
  Outcome<void> slowly(Write write) {
    giveRoom();
    const Outcome<void> written = write();
    takeRoom();
    return written;
  }

  TextWriter& writer_;
  // The writer's line end, at hand.
  const Byte lineEnd_[2];
  const std::size_t lineEndLength_;
  Byte* at_ = nullptr;   // the cursor in the writer's buffer
  Byte* end_ = nullptr;  // and the end of its room
  PaddedBytes heldBytes_;
  const Byte* heldFrom_ = nullptr;
  const Byte* heldEnd_ = nullptr;
};

}  // namespace lines
