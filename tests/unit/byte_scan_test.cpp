// SPDX-License-Identifier: MIT
#include "lines/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Byte;

// Every length up to three blocks of 16, with the byte looked for (or the
// first other byte) at every place, in a buffer with other bytes around it.
TEST(ByteScan, FindsTheFirstTheLastAndTheLeadingRunAtEveryPlace) {
  for (std::size_t length = 0; length <= 48; ++length) {
    for (std::size_t place = 0; place <= length; ++place) {
      std::string buffer(length + 32, 'x');
      const auto* from = reinterpret_cast<const Byte*>(buffer.data()) + 16;
      const Byte* limit = from + length;
      // One space at place (none when place == length), twice when there is room.
      if (place < length) buffer[16 + place] = ' ';
      if (place + 3 < length) buffer[16 + place + 3] = ' ';
      const bool found = place < length;
      SCOPED_TRACE("length " + std::to_string(length) + ", place " + std::to_string(place));
      EXPECT_EQ(lines::findByte(from, limit, ' '), found ? from + place : limit);
      const Byte* last = found ? from + (place + 3 < length ? place + 3 : place) : nullptr;
      EXPECT_EQ(lines::findLastByte(from, limit, ' '), last);

      // Spaces up to place, then another byte; spaces past the limit too.
      std::string spaces(length + 32, ' ');
      if (place < length) spaces[16 + place] = 'y';
      const auto* start = reinterpret_cast<const Byte*>(spaces.data()) + 16;
      EXPECT_EQ(lines::countLeadingBytes(start, start + length, ' '), place);
    }
  }
}

}  // namespace
