// SPDX-License-Identifier: MIT
// Finding a byte in a buffer: the scan that cuts a line at a time. For the
// short distances between line ends an inline SSE2 loop beats a call of
// memchr; past a few blocks memchr takes over.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/bytes.h"

namespace lines {

// The first byte wanted in [from, limit), or limit.
inline const platform::Byte* findByte(const platform::Byte* from, const platform::Byte* limit, platform::Byte wanted) {
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(wanted));
  for (int block = 0; block < 4 && limit - from >= 16; ++block, from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern));
    if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
  }
#endif
  if (from >= limit) return limit;  // also before a buffer exists
  const void* found = std::memchr(from, wanted, static_cast<std::size_t>(limit - from));
  return found != nullptr ? static_cast<const platform::Byte*>(found) : limit;
}

// How many bytes from from on are the byte wanted: a line's leading
// spaces, eight at a time.
static_assert(std::endian::native == std::endian::little, "countLeadingBytes reads words little-endian");
inline std::size_t countLeadingBytes(const platform::Byte* from, const platform::Byte* limit, platform::Byte wanted) {
  const platform::Byte* at = from;
  const std::uint64_t pattern = 0x0101010101010101u * wanted;
  for (; limit - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    const std::uint64_t differs = word ^ pattern;
    // The first byte of the word is its lowest.
    if (differs != 0) return static_cast<std::size_t>(at - from) + static_cast<std::size_t>(std::countr_zero(differs)) / 8;
  }
  while (at < limit && *at == wanted) ++at;
  return static_cast<std::size_t>(at - from);
}

// The last byte wanted in [from, limit), or nullptr: the break space of a
// piece, usually within the last block of 16.
inline const platform::Byte* findLastByte(const platform::Byte* from, const platform::Byte* limit,
                                          platform::Byte wanted) {
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(wanted));
  while (limit - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limit - 16));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern));
    if (hits != 0) return limit - 16 + (31 - __builtin_clz(static_cast<unsigned>(hits)));
    limit -= 16;
  }
#endif
  while (limit > from) {
    if (*--limit == wanted) return limit;
  }
  return nullptr;
}

}  // namespace lines
