// Characters of UTF-8 text, as the tools count them for Unix texts: a valid
// sequence of one to four bytes is one character, and so is every byte that
// is not part of a valid sequence.
#pragma once

#include <cstddef>

#include "platform/bytes.h"

namespace frame::utf8 {

using platform::Byte;

// The length of the character that starts at from (before end): 1 to 4.
std::size_t characterLength(const Byte* from, const Byte* end);

// The end of the first count characters from from on; end when there are
// fewer.
const Byte* afterCharacters(const Byte* from, const Byte* end, std::size_t count);

}  // namespace frame::utf8
