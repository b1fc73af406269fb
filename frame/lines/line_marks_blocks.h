// SPDX-License-Identifier: MIT
// The scan of line_marks.h over blocks of 64 bytes, for a set of block
// operations (one set of vector instructions). Included by one source file
// per set; everything here has internal linkage, so each file keeps its own
// instructions.
//
// Blocks provides equal(p, byte): the mask of the 64 bytes from p that are
// that byte.
#pragma once

#include <bit>
#include <cstdint>

#include "frame/lines/line_marks.h"

namespace frame {
namespace {

using platform::Byte;

constexpr Byte carriageReturn = 13, lineFeed = 10;

template <class Blocks, bool dos, bool byByte, bool empty>
bool markBlocks(const MarkRequest& request) {
  const Byte lookByte = static_cast<Byte>(request.lookByte);
  const std::size_t words = (request.length + 63) / 64;
  const bool counts = request.lineCount != nullptr;
  std::uint64_t oddEnds = 0, lines = 0;
  // The marks of one word, of its bits in inside.
  const auto markWord = [&](std::size_t word, std::uint64_t inside) {
    const Byte* const block = request.from + 64 * word;
    std::uint64_t ends, events, odd;
    if constexpr (dos) {
      // A line after a CR LF begins two bytes on.
      ends = Blocks::equal(block, carriageReturn);
      const std::uint64_t lineFeeds = Blocks::equal(block + 1, lineFeed);
      std::uint64_t looked = 0;
      if constexpr (byByte) looked |= Blocks::equal(block + 2, lookByte);
      if constexpr (empty) looked |= Blocks::equal(block + 2, carriageReturn);
      odd = ends & ~lineFeeds;
      events = odd | (ends & looked);
    } else {
      // A line after an LF begins one byte on; an empty one may be a CR LF.
      ends = Blocks::equal(block, lineFeed);
      const std::uint64_t crBefore = Blocks::equal(block - 1, carriageReturn);
      std::uint64_t looked = 0;
      if constexpr (byByte) looked |= Blocks::equal(block + 1, lookByte);
      if constexpr (empty)
        looked |= Blocks::equal(block + 1, lineFeed) |
                  (Blocks::equal(block + 1, carriageReturn) & Blocks::equal(block + 2, lineFeed));
      odd = ends & crBefore;
      events = ends & (crBefore | looked);
    }
    ends &= inside;
    request.lineEnds[word] = ends;
    request.events[word] = events & inside;
    oddEnds |= odd & inside;
    if (counts) lines += static_cast<std::uint64_t>(std::popcount(ends));
  };
  if (words > 0) {
    for (std::size_t word = 0; word + 1 < words; ++word) markWord(word, ~std::uint64_t{0});
    const std::size_t tail = request.length % 64;
    markWord(words - 1, tail == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << tail) - 1);
  }
  if (counts) *request.lineCount = lines;
  return oddEnds != 0;
}

template <class Blocks, bool dos>
bool markWithEnds(const MarkRequest& request) {
  const bool byByte = request.lookByte >= 0;
  if (byByte && request.lookEmpty) return markBlocks<Blocks, dos, true, true>(request);
  if (byByte) return markBlocks<Blocks, dos, true, false>(request);
  if (request.lookEmpty) return markBlocks<Blocks, dos, false, true>(request);
  return markBlocks<Blocks, dos, false, false>(request);
}

template <class Blocks>
bool markWith(const MarkRequest& request) {
  return request.ends == LineEnds::dos ? markWithEnds<Blocks, true>(request) : markWithEnds<Blocks, false>(request);
}

}  // namespace
}  // namespace frame
