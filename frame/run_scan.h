// SPDX-License-Identifier: MIT
// The scan behind the tools' fast path. From the start of a line, it copies
// whole lines to the output as long as each one ends with exactly the line
// end the writer writes (CR LF, or LF without a CR before it) and needs no
// look of the tool's own: a line needs one when it begins with a byte the
// tool names, or is empty and the tool asks for empty lines. Such a line is
// copied too when the tool's keep function accepts it; otherwise the scan
// stops before it, and the line step takes it.
//
// The text is looked at 64 bytes at a time, with vector compares, and each
// block is stored to the output as it is scanned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/line_file_settings.h"
#include "platform/bytes.h"

namespace frame {

// Bytes the scan may read past the end of the data, and write past the
// room it is given; and the byte it may read before the data (Unix texts),
// which must not be a CR.
inline constexpr std::size_t scanSpare = 128;
inline constexpr std::size_t scanSpareBefore = 64;

// The first bytes of the lines a tool looks at.
struct LineStarts {
  int byte = -1;       // lines that begin with this byte (none when -1)
  bool empty = false;  // and the empty lines
};

// The tool's look at a line that begins as its LineStarts say: true when
// the line is copied unchanged all the same.
using KeepLine = bool (*)(platform::ByteView line);

struct ScanRequest {
  const platform::Byte* from;  // the start of a line
  const platform::Byte* end;   // the end of the data at hand
  platform::Byte* to;          // where the lines are copied
  std::size_t room;            // how many bytes may be copied there
  LineEnds ends;
  LineStarts look;
  KeepLine keep;               // nullptr: such lines always stop the scan
};

struct ScanResult {
  enum class Stop {
    lineStep,   // the next line takes the line step
    dataUsedUp, // the next line does not end within the data at hand
    roomUsedUp, // the output's room is used up
  };
  std::size_t bytes = 0;  // the lines copied, line ends included
  Stop stop = Stop::lineStep;
};

// The best scan this processor runs.
ScanResult scanRun(const ScanRequest& request);

// The scans for each set of instructions; scanRun calls the best one.
ScanResult scanRunBaseline(const ScanRequest& request);
#if defined(ZELTU_HAVE_AVX2_SCAN)
ScanResult scanRunAvx2(const ScanRequest& request);
bool processorHasAvx2();
#endif

}  // namespace frame
