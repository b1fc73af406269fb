// SPDX-License-Identifier: MIT
// The scan of line_marks.h over blocks of 64 bytes, for a set of block
// operations (one set of vector instructions). Included by one source file
// per set; everything here has internal linkage, so each file keeps its own
// instructions.
//
// Blocks provides equal(p, byte): the mask of the 64 bytes from p that are
// that byte; and a Seen type with look(p, byte), which remembers whether
// the 64 bytes from p hold the byte, and any(), whether one did. Seen
// gathers in vectors what equal would give as masks to test one by one.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "lines/line_marks.h"
#include "platform/bytes.h"

namespace lines {
namespace {

// The masks of the line ends as the grammar states them: an end byte,
// odd when its partner is not as the writer writes it, and the line after
// it, which begins right after the writer's own line end.
template <class Blocks, const LineGrammar& grammar, bool byByte, bool empty, bool counts>
Marks markBlocks(const MarkRequest& request) {
  const Byte lookByte = static_cast<Byte>(request.lookByte);
  const std::size_t length = request.bytes.size();
  const std::size_t words = (length + 63) / 64;
  constexpr int partnerAt = grammar.partnerAfter ? 1 : -1;
  constexpr std::size_t next = grammar.afterWritersEnd();
  std::uint64_t oddEnds = 0, events = 0, lines = 0;
  // A Ctrl-Z in the last word counts only inside the bytes.
  typename Blocks::Seen ctrlZ;
  bool lastCtrlZ = false;
  // The marks of one word, of its bits in inside.
  const auto markWord = [&](std::size_t word, std::uint64_t inside, bool last) {
    const Byte* const block = request.bytes.data() + 64 * word;
    if constexpr (grammar.ctrlZEndsData) {
      if (last) lastCtrlZ = (Blocks::equal(block, platform::ctrlZ) & inside) != 0;
      else ctrlZ.look(block, platform::ctrlZ);
    }
    std::uint64_t ends = Blocks::equal(block, grammar.end);
    const std::uint64_t partners = Blocks::equal(block + partnerAt, grammar.partner);
    const std::uint64_t odd = ends & (grammar.partnerAfter ? ~partners : partners);
    std::uint64_t looked = 0;
    if constexpr (byByte) looked |= Blocks::equal(block + next, lookByte);
    if constexpr (empty) {
      looked |= Blocks::equal(block + next, grammar.end);
      if constexpr (!grammar.partnerAfter)
        looked |= Blocks::equal(block + next, grammar.partner) & Blocks::equal(block + next + 1, grammar.end);
    }
    ends &= inside;
    request.lineEnds[word] = ends;
    const std::uint64_t marked = (odd | (ends & looked)) & inside;
    request.events[word] = marked;
    events |= marked;
    oddEnds |= odd & inside;
    if constexpr (counts) lines += static_cast<std::uint64_t>(std::popcount(ends));
  };
  if (words > 0) {
    for (std::size_t word = 0; word + 1 < words; ++word) markWord(word, ~std::uint64_t{0}, false);
    const std::size_t tail = length % 64;
    markWord(words - 1, tail == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << tail) - 1, true);
  }
  if constexpr (counts) *request.lineCount = lines;
  return {oddEnds != 0, lastCtrlZ || ctrlZ.any(), events != 0};
}

template <class Blocks, const LineGrammar& grammar, bool counts>
Marks markWithLooks(const MarkRequest& request) {
  const bool byByte = request.lookByte >= 0;
  if (byByte && request.lookEmpty) return markBlocks<Blocks, grammar, true, true, counts>(request);
  if (byByte) return markBlocks<Blocks, grammar, true, false, counts>(request);
  if (request.lookEmpty) return markBlocks<Blocks, grammar, false, true, counts>(request);
  return markBlocks<Blocks, grammar, false, false, counts>(request);
}

template <class Blocks, const LineGrammar& grammar>
Marks markWithGrammar(const MarkRequest& request) {
  return request.lineCount != nullptr ? markWithLooks<Blocks, grammar, true>(request)
                                      : markWithLooks<Blocks, grammar, false>(request);
}

template <class Blocks>
Marks markWith(const MarkRequest& request) {
  assert(&request.grammar == &dosLines || &request.grammar == &unixLines);
  return &request.grammar == &dosLines ? markWithGrammar<Blocks, dosLines>(request)
                                       : markWithGrammar<Blocks, unixLines>(request);
}

}  // namespace
}  // namespace lines
