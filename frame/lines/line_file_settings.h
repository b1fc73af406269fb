// SPDX-License-Identifier: MIT
// How the line files read and gather, and whether the line pass scans
// blocks. The defaults serve real files; tests take small sizes so that
// small inputs reach the edges of buffers, and turn the block scan off to
// check it against the line step.
#pragma once

#include <cstddef>

namespace frame {

struct LineFileSettings {
  std::size_t readChunk = 128 * 1024;    // read at a time; the buffer holds one and a held piece
  std::size_t writeBuffer = 128 * 1024;  // a multiple of 128
  bool scanBlocks = true;
};

// What ends a line. DOS texts: CR, with an LF right after it belonging to
// the line end, and Ctrl-Z ending the data; lines are written with CR LF.
// Unix texts: LF, with a CR right before it belonging to the line end;
// lines are written with LF.
enum class LineEnds { dos, unix };

}  // namespace frame
