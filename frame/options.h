// SPDX-License-Identifier: MIT
// The options a tool takes before its file names: --unix (-u) for Unix
// texts, --help, --version, and -- to end them, so that a name beginning
// with "-" can follow. The first argument that does not begin with "-",
// and "-" itself, ends the options; everything from there on is the
// tool's arguments, numbered from 1.
#pragma once

#include "platform/bytes.h"
#include "platform/command_line.h"

namespace frame {

struct ProgramOptions {
  enum class Action { run, help, version, refuse };
  Action action = Action::run;
  bool unixText = false;
  platform::ByteView unknownOption;  // what made the action refuse
  platform::CommandLine arguments;
};

ProgramOptions parseOptions(const platform::CommandLine& commandLine);

}  // namespace frame
