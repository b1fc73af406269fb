// SPDX-License-Identifier: MIT
// The arguments of a POSIX host are argv itself, as the shell split them.
#include "platform/command_line.h"

namespace platform {

CommandLine::CommandLine(int argc, const char* const* argv)
    : elements_(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv) {}

}  // namespace platform
