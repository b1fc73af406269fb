// How much the line files read, map and gather at a time. The defaults
// serve real files; tests take small sizes so that small inputs reach the
// edges of chunks, windows and buffers.
#pragma once

#include <cstddef>

namespace frame {

struct BufferSizes {
  std::size_t readChunk = 1024 * 1024;
  std::size_t mapWindow = 2 * 1024 * 1024;  // a multiple of the page size
  std::size_t writeBuffer = 1024 * 1024;    // a multiple of 128
};

}  // namespace frame
