// SPDX-License-Identifier: MIT
// The block scan of the line pass: the text at hand, 64 bytes at a time,
// becomes bit masks of its line ends and of the line ends that need a
// closer look. Bit i of word w stands for the byte from[64 * w + i]. The
// scan reads whole blocks past the end of the bytes, and the byte before
// them and the two after them as bytes of the text: those must not be
// line ends (the reader keeps zeros there).
#pragma once

#include <cstddef>
#include <cstdint>

#include "lines/line_ends.h"
#include "lines/padded_buffer.h"

namespace lines {

struct MarkRequest {
  PaddedBytes bytes;  // from the start of a line
  const LineGrammar& grammar;
  int lookByte;               // a first byte the tool looks at, or -1
  bool lookEmpty;             // the tool looks at empty lines
  std::uint64_t* lineEnds;    // out: the line ends' end bytes
  std::uint64_t* events;      // out: the line ends that are not the writer's,
                              // and those followed by a line the tool looks at
  std::uint64_t* lineCount;   // out, unless nullptr: the line ends
};
// (size + 63) / 64 words are written; the bits from size on are 0.
struct Marks {
  bool oddEnds;  // a line end is not the writer's
  bool ctrlZ;    // a Ctrl-Z stands among the bytes, where the grammar ends the data there
  bool events;   // a bit of events is set
};

// The best scan this processor runs.
Marks markLines(const MarkRequest& request);

// The scans for each set of instructions; markLines calls the best one.
Marks markLinesBaseline(const MarkRequest& request);
#if defined(ZELTU_HAVE_AVX2_SCAN)
Marks markLinesAvx2(const MarkRequest& request);
#endif

}  // namespace lines
