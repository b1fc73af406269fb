// The walk of utf8.h over blocks of bytes, for a set of block operations
// (one set of vector instructions). Included by one source file per set;
// everything here has internal linkage, so each file keeps its own
// instructions.
//
// Blocks provides width (16 to 64), a Mask type of at least width bits, a
// Vector type, load(p), below(bytes, limit) and equal(bytes, value), the
// masks of the bytes below a signed limit or equal to a value, high(bytes),
// the mask of the bytes from 80 up, and count(mask), its bits set.
#pragma once

#include <bit>
#include <cstddef>

#include "frame/utf8.h"

namespace frame::utf8 {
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
BlockKinds<typename Blocks::Mask> quickKindsOf(const Byte* p) {
  const auto bytes = Blocks::load(p);
  return {Blocks::below(bytes, -64), Blocks::below(bytes, -32) & ~Blocks::below(bytes, -62), 0, 0,
          Blocks::high(bytes)};
}

template <class Blocks>
BlockKinds<typename Blocks::Mask> kindsOf(const Byte* p) {
  const auto bytes = Blocks::load(p);
  const auto high = Blocks::high(bytes);
  const auto toBF = Blocks::below(bytes, -64), toC1 = Blocks::below(bytes, -62), toDF = Blocks::below(bytes, -32),
             toEF = Blocks::below(bytes, -16);
  const auto e0OrEd = Blocks::equal(bytes, -32) | Blocks::equal(bytes, -19);
  return {toBF, toDF & ~toC1, toEF & ~toDF & ~e0OrEd, (high & ~toEF) | (toC1 & ~toBF) | e0OrEd, high};
}

const Byte* byCharacters(const Byte* from, const Byte* end, std::size_t& count) {
  while (count > 0 && from < end) {
    from += characterLength(from, end);
    --count;
  }
  return from;
}

// The start of the character that runs on into block from the block
// before, which was counted: a lead as its last byte, or the lead of three
// bytes as the last but one; block itself when none runs on.
const Byte* startRunningOnInto(const Byte* block) {
  if (block[-1] >= 0xC2 && block[-1] <= 0xEF) return block - 1;
  if (block[-2] >= 0xE1 && block[-2] <= 0xEF) return block - 2;
  return block;
}

// The position of the n-th set bit of mask (n from 1; mask has n bits
// set at least): halves are passed over by their counts down to a nibble,
// whose bits are then cleared one by one.
template <class Blocks>
int nthBit(typename Blocks::Mask mask, std::size_t n) {
  using Mask = typename Blocks::Mask;
  int position = 0;
  for (int half = Blocks::width / 2; half >= 4; half /= 2) {
    const auto inLowHalf = static_cast<std::size_t>(Blocks::count(static_cast<Mask>(mask & ((Mask{1} << half) - 1))));
    const bool pass = n > inLowHalf;
    n -= pass ? inLowHalf : 0;
    mask = static_cast<Mask>(pass ? mask >> half : mask);
    position += pass ? half : 0;
  }
  while (--n > 0) mask &= static_cast<Mask>(mask - 1);
  return position + std::countr_zero(mask);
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
  // In a quick block a character is a two-byte lead with its continuation,
  // or one byte; only a lead as the block's last byte has its second byte
  // unchecked.
  const auto endOfQuickCharacter = [&](const Byte* block, const BlockKinds<Mask>& kinds) {
    const int position = nthBit<Blocks>(static_cast<Mask>(~kinds.continuation & all), count);
    if (position == width - 1) return block + position + characterLength(block + position, end);
    return block + position + 1 + ((kinds.lead2 >> position) & 1);
  };
  // Blocks are counted by their bytes that are no continuation; a
  // character may run on into the next block. A block of anything but one-,
  // two- and three-byte characters goes through the exact decoder.
  while (count > 0 && end - from >= width) {
    const Byte* block = from;
    // Quick blocks, most of Russian prose: one- and two-byte characters,
    // each lead followed by its continuation.
    Mask carry = 0;  // the block before ended with a two-byte lead
    for (; end - block >= width; block += width) {
      const BlockKinds<Mask> kinds = quickKindsOf<Blocks>(block);
      if ((kinds.continuation | kinds.lead2) != kinds.high ||
          kinds.continuation != static_cast<Mask>(((kinds.lead2 << 1) | carry) & all))
        break;
      const auto inBlock = static_cast<std::size_t>(width - Blocks::count(kinds.continuation));
      if (inBlock >= count) return endOfQuickCharacter(block, kinds);
      count -= inBlock;
      carry = static_cast<Mask>(kinds.lead2 >> (width - 1));
    }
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

}  // namespace
}  // namespace frame::utf8
