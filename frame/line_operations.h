// SPDX-License-Identifier: MIT
// Operations on lines. Positions count bytes from 1; an index or count out
// of range is clamped, never an error.
#pragma once

#include <cstddef>

#include "frame/lines/text_line.h"

namespace frame {

// The destination becomes the first min(length, capacity) bytes of source.
void storeTruncated(TextLine& destination, ByteView source, std::size_t capacity);
// Up to count bytes of text from position index: an index below 1 counts
// as 1, an index past the end gives the empty text, a negative count 0.
ByteView substring(ByteView text, std::ptrdiff_t index, std::ptrdiff_t count);
// Removes the bytes at positions index to index + count - 1 that exist.
void erase(TextLine& text, std::ptrdiff_t index, std::ptrdiff_t count);
// The destination becomes a followed by b, whole.
void concat(TextLine& destination, ByteView a, ByteView b);
// Same length and the same bytes; case counts and nothing is trimmed.
bool equals(ByteView a, ByteView b);

}  // namespace frame
