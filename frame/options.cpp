// SPDX-License-Identifier: MIT
#include "frame/options.h"

#include <string_view>
#include <utility>
#include <vector>

namespace frame {
namespace {

std::string_view textOf(platform::ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A lone "-" has one byte and so never counts as an option here.
bool looksLikeOption(std::string_view word) { return word.size() >= 2 && word[0] == '-'; }

}  // namespace

ProgramOptions parseOptions(const platform::CommandLine& commandLine, int argumentsTaken) {
  using Action = ProgramOptions::Action;
  ProgramOptions options;
  std::vector<const char*> arguments;
  bool optionsEnded = false;
  for (int i = 1; i <= commandLine.count(); ++i) {
    if (optionsEnded) {
      // Words after -- skip every check below, so none of them can be refused, whatever its place.
      arguments.push_back(commandLine.name(i));
      continue;
    }
    const std::string_view word = textOf(commandLine.argument(i));
    Action action = Action::run;
    if (word == "--") {
      optionsEnded = true;
    } else if (word == "--unix" || word == "-u") {
      options.unixText = true;
    } else if (word == "--quiet" || word == "-q") {
      options.quiet = true;
    } else if (word == "--help" || word == "-h") {
      action = Action::help;
    } else if (word == "--version" || word == "-V") {
      action = Action::version;
    } else {
      arguments.push_back(commandLine.name(i));
      const int place = static_cast<int>(arguments.size());
      // The word is already pushed, so place counts it. With argumentsTaken 3, "-1" passes as the
      // third argument but is refused as the first, second or fourth.
      if (looksLikeOption(word) && (place <= 2 || place > argumentsTaken)) action = Action::refuse;
    }
    // The first word that decides the run's action keeps it.
    if (options.action == Action::run && action != Action::run) {
      // A later --help cannot replace a refusal, nor the reverse. The loop still runs to the last
      // word, so -u and -q count even after the action is decided.
      options.action = action;
      if (action == Action::refuse) options.unknownOption = commandLine.argument(i);
    }
  }
  options.arguments = platform::CommandLine(std::move(arguments));
  return options;
}

}  // namespace frame
