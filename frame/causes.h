// SPDX-License-Identifier: MIT
// What each code of a failed file operation means, in words for the line
// that names the file after a stop message.
#pragma once

#include "frame/cp866_text.h"
#include "platform/codes.h"

namespace frame {

Cp866Text causeOf(platform::Code code);

}  // namespace frame
