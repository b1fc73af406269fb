// SPDX-License-Identifier: MIT
// The options the tools know: -u (--unix) for Unix texts, -8 (--utf8) for
// UTF-8 texts with DOS line ends, -q (--quiet)
// for batches, -h (--help), -V (--version), the batch forms -i
// (--in-place) and -o DIR (--output-dir=DIR) with -k (--keep-date), the
// tool's own parameters as options (zeltu5's -w N, zeltu4's -n N), and --
// to end them. They are taken wherever they stand before --; every other
// word is one of the tool's arguments and keeps its place among them,
// numbered from 1. After -- every word is an argument, so a name that is
// spelt like an option, or begins with "-", follows it.
#pragma once

#include <span>

#include "platform/bytes.h"
#include "platform/command_line.h"

namespace frame {

// A parameter of the tool given as an option: its value stands for the
// tool's argument at place argument (3 or 4), which must not be given too.
struct ParameterOption {
  char shortName;        // -w; none when 0
  const char* longName;  // --width
  bool takesNumber;      // a whole number from 0 to 255 follows; else a
                         // switch, which stands for its value
  int argument;
  const char* value = nullptr;  // of a switch: "y" for -y, "n" for --no-empty-line
};

struct ProgramOptions {
  enum class Action { run, help, version, refuse };
  // Why the action refuses the run.
  enum class Refusal { none, unknownOption, badNumber, noFolder, givenTwice, inPlaceAndFolder, unixAndUtf8 };
  static constexpr int firstParameter = 3;
  static constexpr int parameterCount = 2;

  Action action = Action::run;
  // Unix texts: UTF-8, lines ended by LF.
  bool unixText = false;
  // UTF-8 texts with DOS line ends (CR LF, a final Ctrl-Z).
  bool utf8Text = false;
  // No banner, no screen clear, no progress marks.
  bool quiet = false;
  // The batch forms: every argument is a FILE, rewritten in place or
  // written into the folder.
  bool inPlace = false;
  const char* outputFolder = nullptr;
  bool keepDate = false;
  // The values of parameter options, by argument from firstParameter on.
  const char* parameters[parameterCount] = {};
  Refusal refusal = Refusal::none;
  platform::ByteView refusedWord;  // the option the refusal is about
  platform::CommandLine arguments;

  bool batch() const { return inPlace || outputFolder != nullptr; }
  // The characters are UTF-8's, as widths count them.
  bool utf8Characters() const { return unixText || utf8Text; }
};

// A word before -- that begins with "-" (but "-" itself, a stream) and is
// no option is refused as an unknown option where it would be a file name
// (arguments 1 and 2, or any argument of a batch) or an argument past the
// argumentsTaken of the tool; between them it is the tool's own (a number
// such as -1, or /y). The arguments are gathered at the front of the
// command line's own words.
ProgramOptions parseOptions(const platform::CommandLine& commandLine, int argumentsTaken,
                            std::span<const ParameterOption> parameterOptions = {});

}  // namespace frame
