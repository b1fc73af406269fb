// SPDX-License-Identifier: MIT
// The options the tools know: -u (--unix) for Unix texts, -q (--quiet)
// for batches, -h (--help), -V (--version), and -- to end them. They are
// taken wherever they stand before --; every other word is one of the
// tool's arguments and keeps its place among them, numbered from 1. After
// -- every word is an argument, so a name that is spelt like an option, or
// begins with "-", follows it.
#pragma once

#include "platform/bytes.h"
#include "platform/command_line.h"

namespace frame {

struct ProgramOptions {
  enum class Action { run, help, version, refuse };
  Action action = Action::run;
  bool unixText = false;
  // No banner, no screen clear, no progress marks.
  bool quiet = false;
  platform::ByteView unknownOption;  // what made the action refuse
  platform::CommandLine arguments;
};

// A word before -- that begins with "-" (but "-" itself, a stream) and is
// no option is refused as an unknown option where it would be a file name
// (arguments 1 and 2) or an argument past the argumentsTaken of the tool;
// between them it is the tool's own (a number such as -1, or -y).
ProgramOptions parseOptions(const platform::CommandLine& commandLine, int argumentsTaken);

}  // namespace frame
