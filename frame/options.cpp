// SPDX-License-Identifier: MIT
#include "frame/options.h"

#include <string_view>

namespace frame {
namespace {

std::string_view textOf(platform::ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

ProgramOptions parseOptions(const platform::CommandLine& commandLine) {
  ProgramOptions options;
  int next = 1;
  for (; next <= commandLine.count(); ++next) {
    const std::string_view word = textOf(commandLine.argument(next));
    if (word.size() < 2 || word[0] != '-') break;
    if (word == "--") {
      ++next;
      break;
    }
    ProgramOptions::Action action = ProgramOptions::Action::run;
    if (word == "--unix" || word == "-u") {
      options.unixText = true;
    } else if (word == "--help") {
      action = ProgramOptions::Action::help;
    } else if (word == "--version") {
      action = ProgramOptions::Action::version;
    } else {
      action = ProgramOptions::Action::refuse;
    }
    // The first option that decides the run's action keeps it.
    if (options.action == ProgramOptions::Action::run && action != ProgramOptions::Action::run) {
      options.action = action;
      if (action == ProgramOptions::Action::refuse) options.unknownOption = commandLine.argument(next);
    }
  }
  options.arguments = commandLine.from(next);
  return options;
}

}  // namespace frame
