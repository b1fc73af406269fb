// SPDX-License-Identifier: MIT
// The walk of utf8.h over blocks of bytes, for a set of block operations
// (one set of vector instructions). Included by one source file per set;
// everything here has internal linkage, so each file keeps its own
// instructions.
//
// Blocks provides width (16 to 64), a Mask type of at least width bits, a
// Vector type, load(p), below(bytes, limit) and equal(bytes, value), the
// masks of the bytes below a signed limit or equal to a value, high(bytes),
// the mask of the bytes from 80 up, count(mask), its bits set, and
// quickBlock(p, leads, continuation): whether the block at p holds only
// one-byte characters and two-byte ones (a lead C2 to DF, then its
// continuation 80 to BF), with the mask of its continuations; leads
// carries the leads of the quick block before (Leads{} for none) on.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lines/utf8.h"

namespace lines::utf8 {
namespace {

// The bytes of a block by kind, one bit each.
template <class Mask>
struct BlockKinds {
  Mask continuation;  // 80 to BF
  Mask lead2;         // C2 to DF: the first of two bytes
  Mask lead3;         // E1 to EC, EE, EF: the first of three, whatever follows
  Mask other;         // C0, C1, E0, ED, F0 to FF: left to the exact decoder
  Mask high;          // 80 to FF
};

// Signed compares: 80 is -128, BF is -65, C2 is -62, DF is -33, EF is -17.
template <class Blocks>
BlockKinds<typename Blocks::Mask> kindsOf(const Byte* p) {
  const auto bytes = Blocks::load(p);
  const auto high = Blocks::high(bytes);
  const auto toBF = Blocks::below(bytes, -64), toC1 = Blocks::below(bytes, -62), toDF = Blocks::below(bytes, -32),
             toEF = Blocks::below(bytes, -16);
  const auto e0OrEd = Blocks::equal(bytes, -32) | Blocks::equal(bytes, -19);
  return {toBF, toDF & ~toC1, toEF & ~toDF & ~e0OrEd, (high & ~toEF) | (toC1 & ~toBF) | e0OrEd, high};
}

inline const Byte* byCharacters(const Byte* from, const Byte* end, std::size_t& count) {
  while (count > 0 && from < end) {
    from += characterLength(from, end);
    --count;
  }
  return from;
}

// The start of the character that runs on into block from the block
// before, which was counted: a lead as its last byte, or the lead of three
// bytes as the last but one; block itself when none runs on.
inline const Byte* startRunningOnInto(const Byte* block) {
  if (block[-1] >= 0xC2 && block[-1] <= 0xEF) return block - 1;
  if (block[-2] >= 0xE1 && block[-2] <= 0xEF) return block - 2;
  return block;
}

// Where the n-th set bit of a byte stands (n from 1), for every byte.
constexpr auto bitPositions = [] {
  std::array<std::array<std::uint8_t, 8>, 256> positions{};
  for (unsigned byte = 0; byte < 256; ++byte)
    for (unsigned bit = 0, n = 0; bit < 8; ++bit)
      if (byte >> bit & 1) positions[byte][n++] = static_cast<std::uint8_t>(bit);
  return positions;
}();

// The position of the n-th set bit of mask (n from 1; mask has n bits
// set at least): halves are passed over by their counts down to a byte,
// and the byte's bit is looked up.
template <class Blocks>
int nthBit(typename Blocks::Mask mask, std::size_t n) {
  using Mask = typename Blocks::Mask;
  int position = 0;
  for (int half = Blocks::width / 2; half >= 8; half /= 2) {
    const auto inLowHalf = static_cast<std::size_t>(Blocks::count(static_cast<Mask>(mask & ((Mask{1} << half) - 1))));
    const bool pass = n > inLowHalf;
    n -= pass ? inLowHalf : 0;
    mask = static_cast<Mask>(pass ? mask >> half : mask);
    position += pass ? half : 0;
  }
  return position + bitPositions[mask & 0xFF][n - 1];
}

template <class Blocks>
const Byte* walkBlocks(const Byte* from, const Byte* end, std::size_t count) {
  using Mask = typename Blocks::Mask;
  constexpr int width = Blocks::width;
  constexpr Mask all = static_cast<Mask>(~Mask{0} >> (8 * sizeof(Mask) - width));
  const auto endOfCharacter = [&](const Byte* block, Mask continuation) {
    const Byte* const last = block + nthBit<Blocks>(static_cast<Mask>(~continuation & all), count);
    return last + characterLength(last, end);
  };
  // Blocks are counted by their bytes that are no continuation; a
  // character may run on into the next block. A block of anything but one-,
  // two- and three-byte characters goes through the exact decoder.
  while (count > 0 && end - from >= width) {
    const Byte* block = from;
    // Quick blocks, most of Russian prose: one- and two-byte characters,
    // each lead followed by its continuation.
    typename Blocks::Leads quickLeads{};  // none ends the block before
    for (; end - block >= width; block += width) {
      Mask continuation;
      if (!Blocks::quickBlock(block, quickLeads, continuation)) break;
      const auto inBlock = static_cast<std::size_t>(width - Blocks::count(continuation));
      if (inBlock >= count) return endOfCharacter(block, continuation);
      count -= inBlock;
    }
    // The quick block before ended with a two-byte lead.
    const Mask carry = block != from && block[-1] >= 0xC2 && block[-1] <= 0xDF;
    if (end - block >= width) {
      // Three-byte characters too; or, failing that, the exact decoder.
      const BlockKinds<Mask> kinds = kindsOf<Blocks>(block);
      const Mask leads = kinds.lead2 | kinds.lead3;
      const Mask expect = static_cast<Mask>((leads << 1) | (kinds.lead3 << 2) | carry);
      const Mask need = static_cast<Mask>(((kinds.lead3 << 1) | (kinds.lead3 << 2)) & all);
      if ((kinds.continuation & ~expect) == 0 && (need & ~kinds.continuation) == 0 && kinds.other == 0) {
        const auto inBlock = static_cast<std::size_t>(width - Blocks::count(kinds.continuation));
        if (inBlock >= count) return endOfCharacter(block, kinds.continuation);
        count -= inBlock;
        // The quick blocks go on from the start of the character that runs
        // on into the next block, which is counted again there.
        from = startRunningOnInto(block + width);
        if (from != block + width) ++count;
        continue;
      }
    }
    // The character that runs on into this block is taken up again from
    // its first byte, and no longer counted.
    from = block != from ? startRunningOnInto(block) : block;
    if (from != block) ++count;
    if (end - block < width) break;
    const Byte* const past = block + width;
    while (count > 0 && from < past) {
      from += characterLength(from, end);
      --count;
    }
  }
  return byCharacters(from, end, count);
}

// Whether the text is plain (see utf8.h). The bytes after the last whole
// block are looked at in a copy filled up with zeros, which are plain and
// show a lead at the end without its continuation.
template <class Blocks>
bool plainBlocks(const Byte* from, const Byte* end) {
  typename Blocks::Leads leads{};
  typename Blocks::Mask continuation;
  for (; end - from >= Blocks::width; from += Blocks::width)
    if (!Blocks::quickBlock(from, leads, continuation)) return false;
  Byte padded[Blocks::width] = {};
  std::memcpy(padded, from, static_cast<std::size_t>(end - from));
  return Blocks::quickBlock(padded, leads, continuation);
}

template <class Blocks>
typename Blocks::Mask plainStartsIn(const Byte* block) {
  using Mask = typename Blocks::Mask;
  constexpr Mask all = static_cast<Mask>(~Mask{0} >> (8 * sizeof(Mask) - Blocks::width));
  return static_cast<Mask>(~Blocks::below(Blocks::load(block), -64) & all);
}

// The plain walk over the bytes after the last whole block: they are
// counted in a copy filled up with zeros, each a character of its own.
template <class Blocks>
[[gnu::noinline]] const Byte* afterPlainTail(const Byte* from, const Byte* end, std::size_t count) {
  Byte padded[Blocks::width] = {};
  const auto left = static_cast<std::size_t>(end - from);
  std::memcpy(padded, from, left);
  const auto starts = plainStartsIn<Blocks>(padded);
  if (static_cast<std::size_t>(Blocks::count(starts)) <= count) return end;
  return from + std::min(static_cast<std::size_t>(nthBit<Blocks>(starts, count + 1)), left);
}

// The end of the first count characters of a plain text: the start of the
// character after them, or end.
template <class Blocks>
const Byte* afterPlainBlocks(const Byte* from, const Byte* end, std::size_t count) {
  for (; end - from >= Blocks::width; from += Blocks::width) {
    const auto starts = plainStartsIn<Blocks>(from);
    const auto inBlock = static_cast<std::size_t>(Blocks::count(starts));
    if (inBlock > count) return from + nthBit<Blocks>(starts, count + 1);
    count -= inBlock;
  }
  return from == end ? end : afterPlainTail<Blocks>(from, end, count);
}

}  // namespace
}  // namespace lines::utf8
