// SPDX-License-Identifier: MIT
// How the line files read and gather, and whether the line pass scans
// blocks. The defaults serve real files; tests take small sizes so that
// small inputs reach the edges of buffers, and turn the block scan off to
// check it against the line step.
#pragma once

#include <cstddef>

namespace lines {

struct LineFileSettings {
  std::size_t readChunk = 128 * 1024;    // read at a time; the buffer holds one and a held piece
  std::size_t writeBuffer = 256 * 1024;  // a multiple of 128
  bool scanBlocks = true;
};

// The most bytes an edit may leave of a piece that is not the last of its
// line, to be handed over again at the front of the next piece: n
// characters of UTF-8 and one more. The reader keeps room for them.
inline constexpr std::size_t longestHeldPiece = 4 * 256 + 4;

}  // namespace lines
