// SPDX-License-Identifier: MIT
// The scan of run_scan.h over blocks of 64 bytes, for a set of block
// operations (one set of vector instructions). Included by one source file
// per set; everything here has internal linkage, so each file keeps its own
// instructions.
//
// Blocks provides:
//   equal(p, byte)       the mask of the 64 bytes from p that are byte;
//   copy(to, from)       a copy of 64 bytes;
//   quickLook<dos, twoLooks>(p, to, lookA, lookB)
//                        copies the block at p to to, and gives the mask of
//                        its line ends that are not the writer's, or are
//                        followed by a line that begins with lookA (or
//                        lookB); 0 when there are none. It reads the byte
//                        before p (Unix texts) and the two after the block.
#pragma once

#include <cstring>

#include "frame/run_scan.h"

namespace frame {
namespace {

using platform::Byte;
using platform::ByteView;

constexpr Byte carriageReturn = 13, lineFeed = 10;
// The quick loop reads two bytes past a block, and copies a whole block.
constexpr std::size_t quickMargin = 64 + 2;

// Bits 0 to count - 1.
constexpr std::uint64_t lowBits(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

int highestBit(std::uint64_t mask) { return 63 - __builtin_clzll(mask); }

template <class Blocks, bool dos, bool twoLooks>
ScanResult scanBlocks(const ScanRequest& request, Byte lookA, Byte lookB, bool looks) {
  const Byte* const from = request.from;
  const Byte* const end = request.end;
  constexpr Byte lineEnd = dos ? carriageReturn : lineFeed;
  constexpr std::size_t lineEndLength = dos ? 2 : 1;
  // The last block the quick loop may take, within the data and the room.
  const std::size_t quickSpan = std::min(static_cast<std::size_t>(end - from), request.room);
  const Byte* const quickLast = quickSpan >= quickMargin ? from + (quickSpan - quickMargin) : nullptr;

  const Byte* taken = from;   // the lines before are taken
  const Byte* copied = from;  // and the bytes before are copied
  const auto copyTaken = [&] {
    // A run may end a byte past the last block copied: the LF of a CR that
    // ends a block.
    if (taken > copied) std::memcpy(request.to + (copied - from), copied, static_cast<std::size_t>(taken - copied));
    copied = taken;
  };
  const auto stop = [&](ScanResult::Stop why) {
    copyTaken();
    return ScanResult{static_cast<std::size_t>(taken - from), why};
  };
  // The lines before a line end that is not the writer's are taken; the
  // line it ends is left to the line step.
  const auto stopBefore = [&](const Byte* block, int bit) {
    const std::uint64_t before = Blocks::equal(block, lineEnd) & lowBits(static_cast<std::size_t>(bit));
    if (before != 0) {
      taken = block + highestBit(before) + lineEndLength;
    } else if (block > taken) {
      const void* last = memrchr(taken, lineEnd, static_cast<std::size_t>(block - taken));
      if (last != nullptr) taken = static_cast<const Byte*>(last) + lineEndLength;
    }
    return stop(ScanResult::Stop::lineStep);
  };

  for (;;) {
    if (taken == end) return stop(ScanResult::Stop::dataUsedUp);
    if (looks && (*taken == lookA || *taken == lookB)) {
      // A line that begins as the tool says: its keep function decides.
      if (request.keep == nullptr) return stop(ScanResult::Stop::lineStep);
      const auto* lineEndAt =
          static_cast<const Byte*>(std::memchr(taken, lineEnd, static_cast<std::size_t>(end - taken)));
      if (lineEndAt == nullptr || (dos && lineEndAt + 1 == end)) return stop(ScanResult::Stop::dataUsedUp);
      const bool native = dos ? lineEndAt[1] == lineFeed : lineEndAt == taken || lineEndAt[-1] != carriageReturn;
      const Byte* const next = lineEndAt + lineEndLength;
      if (!native) return stop(ScanResult::Stop::lineStep);
      if (static_cast<std::size_t>(next - from) > request.room) return stop(ScanResult::Stop::roomUsedUp);
      if (!request.keep(ByteView(taken, static_cast<std::size_t>(lineEndAt - taken))))
        return stop(ScanResult::Stop::lineStep);
      std::memcpy(request.to + (taken - from), taken, static_cast<std::size_t>(next - taken));
      taken = copied = next;
      continue;
    }

    // The quick loop: whole blocks well inside the data and the room, for
    // as long as none holds a line end that needs a closer look.
    const Byte* block = taken;
    std::uint64_t events = 0;
    for (; block <= quickLast; block += 64) {
      events = Blocks::template quickLook<dos, twoLooks>(block, request.to + (block - from), lookA, lookB);
      if (events != 0) break;
    }
    if (events != 0) {
      copied = block + 64;
      const int first = __builtin_ctzll(events);
      const Byte* const lineEndAt = block + first;
      const bool native = dos ? lineEndAt[1] == lineFeed : lineEndAt[-1] != carriageReturn;
      if (!native) return stopBefore(block, first);
      // This line is whole, and the one after it gets its look.
      taken = lineEndAt + lineEndLength;
      copyTaken();
      continue;
    }
    // Every line end in the blocks passed ends a whole line.
    if (block > copied) copied = block;
    if (block > taken) {
      if (const void* last = memrchr(taken, lineEnd, static_cast<std::size_t>(block - taken)))
        taken = static_cast<const Byte*>(last) + lineEndLength;
    }

    // The careful loop: blocks near the end of the data or of the room.
    std::uint64_t crCarry = 0;  // Unix texts: a CR as the last byte of the block before
    if (!dos && block > taken) crCarry = block[-1] == carriageReturn;
    for (;; block += 64) {
      if (block >= end) return stop(ScanResult::Stop::dataUsedUp);
      if (static_cast<std::size_t>(block - from) >= request.room) return stop(ScanResult::Stop::roomUsedUp);
      Blocks::copy(request.to + (block - from), block);
      if (block + 64 > copied) copied = block + 64;
      const auto left = static_cast<std::size_t>(end - block);
      const std::uint64_t ends = Blocks::equal(block, lineEnd) & lowBits(left);
      std::uint64_t wrongEnds, nextLooked = 0, unknown = 0;
      if constexpr (dos) {
        const std::uint64_t lineFeeds = Blocks::equal(block + 1, lineFeed);
        // The LF of a CR that is the last byte at hand is not known yet.
        if (left <= 64) unknown = ends & (std::uint64_t{1} << (left - 1));
        wrongEnds = ends & ~lineFeeds & ~unknown;
        if (looks) {
          std::uint64_t starts = Blocks::equal(block + 2, lookA);
          if (twoLooks) starts |= Blocks::equal(block + 2, lookB);
          nextLooked = ends & lineFeeds & starts & lowBits(left >= 2 ? left - 2 : 0);
        }
      } else {
        const std::uint64_t carriageReturns = Blocks::equal(block, carriageReturn);
        wrongEnds = ends & ((carriageReturns << 1) | crCarry);
        crCarry = carriageReturns >> 63;
        if (looks) {
          std::uint64_t starts = Blocks::equal(block + 1, lookA);
          if (twoLooks) starts |= Blocks::equal(block + 1, lookB);
          nextLooked = ends & ~wrongEnds & starts & lowBits(left - 1);
        }
      }
      // Lines that would end past the room wait for the next room.
      const std::size_t roomLeft = request.room - static_cast<std::size_t>(block - from);
      const std::uint64_t pastRoom = ends & ~lowBits(roomLeft + 1 - lineEndLength);
      const std::uint64_t blockEvents = wrongEnds | nextLooked | unknown | pastRoom;
      const std::uint64_t whole =
          blockEvents == 0 ? ends : ends & lowBits(static_cast<std::size_t>(__builtin_ctzll(blockEvents)));
      if (whole != 0) taken = block + highestBit(whole) + lineEndLength;
      if (blockEvents == 0) continue;
      const int first = __builtin_ctzll(blockEvents);
      if ((pastRoom >> first) & 1) return stop(ScanResult::Stop::roomUsedUp);
      if ((nextLooked >> first) & 1) {
        taken = block + first + lineEndLength;
        copyTaken();
        break;
      }
      return stop((unknown >> first) & 1 ? ScanResult::Stop::dataUsedUp : ScanResult::Stop::lineStep);
    }
  }
}

template <class Blocks, bool dos>
ScanResult scanLineEnds(const ScanRequest& request) {
  constexpr Byte lineEnd = dos ? carriageReturn : lineFeed;
  // The first bytes that need a look; an empty line's first byte is its
  // line end. Without a look, the quick loop looks for a byte no line of
  // the run begins with.
  const bool looks = request.look.byte >= 0 || request.look.empty;
  const Byte lookA = request.look.byte >= 0 ? static_cast<Byte>(request.look.byte) : looks ? lineEnd : lineFeed;
  const Byte lookB = request.look.byte >= 0 && request.look.empty ? lineEnd : lookA;
  if (lookB != lookA) return scanBlocks<Blocks, dos, true>(request, lookA, lookB, looks);
  return scanBlocks<Blocks, dos, false>(request, lookA, lookB, looks);
}

template <class Blocks>
ScanResult scanWith(const ScanRequest& request) {
  return request.ends == LineEnds::dos ? scanLineEnds<Blocks, true>(request) : scanLineEnds<Blocks, false>(request);
}

}  // namespace
}  // namespace frame
