// SPDX-License-Identifier: MIT
// The block scan of the line pass: the text at hand, 64 bytes at a time,
// becomes bit masks of its line ends and of the line ends that need a
// closer look. Bit i of word w stands for the byte from[64 * w + i].
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/lines/line_file_settings.h"
#include "platform/bytes.h"

namespace frame {

// Bytes the scan may read past the end of the data: the reader keeps them
// behind its buffer, and zeros right behind the data. It also reads the
// byte before the data (Unix texts), which must not be a CR.
inline constexpr std::size_t scanSpare = 128;
inline constexpr std::size_t scanSpareBefore = 64;

struct MarkRequest {
  const platform::Byte* from;  // the start of a line
  std::size_t length;          // the bytes to mark
  LineEnds ends;
  int lookByte;                // a first byte the tool looks at, or -1
  bool lookEmpty;              // the tool looks at empty lines
  std::uint64_t* lineEnds;     // out: the CRs (DOS) or LFs (Unix)
  std::uint64_t* events;       // out: the line ends that are not the writer's
                               // (a lone CR; a CR LF in Unix texts), and those
                               // followed by a line the tool looks at
  std::uint64_t* lineCount;    // out, unless nullptr: the line ends
};
// (length + 63) / 64 words are written; the bits from length on are 0.
// The scans give true when a line end is not the writer's.

// The best scan this processor runs.
bool markLines(const MarkRequest& request);

// The scans for each set of instructions; markLines calls the best one.
bool markLinesBaseline(const MarkRequest& request);
#if defined(ZELTU_HAVE_AVX2_SCAN)
bool markLinesAvx2(const MarkRequest& request);
bool processorHasAvx2();
#endif

}  // namespace frame
