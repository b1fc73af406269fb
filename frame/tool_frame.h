// SPDX-License-Identifier: MIT
// The main sequence every tool runs: banner, argument checks, opening of
// the input, creation of the output, the line loop, closing of both files.
// A tool supplies its banner, an optional parameter step and its line step,
// and may supply a fast path for the lines its line step copies unchanged.
#pragma once

#include <cstdint>
#include <span>

#include "frame/console.h"
#include "frame/cp866_text.h"
#include "frame/io_status.h"
#include "frame/keyboard.h"
#include "frame/line_file_settings.h"
#include "frame/options.h"
#include "frame/text_line.h"
#include "frame/text_reader.h"
#include "frame/text_writer.h"

namespace frame {

class ToolFrame;

class Tool {
 public:
  enum class ParameterStep { none, beforeInputOpen, afterInputOpen };

  struct Banner {
    std::span<const Cp866Text> lines;
    bool clearScreen = false;
    bool emptyLineAfter = false;
  };

  virtual ~Tool() = default;
  // The program's name, for --help and --version.
  virtual const char* name() const = 0;
  // How many arguments it takes, the two file names among them: more are
  // refused.
  virtual int argumentsTaken() const { return 2; }
  // Those behind the file names as --help shows them, as " [n]".
  virtual Cp866Text argumentsShown() const { return {}; }
  virtual Banner banner() const = 0;
  virtual ParameterStep parameterStepPoint() const { return ParameterStep::none; }
  virtual void parameterStep(ToolFrame&) {}
  // Called for every line the loop reads; writes its lines to the output
  // and may read further input lines itself.
  virtual void lineStep(ToolFrame& frame, TextLine& line, TextReader& input, TextWriter& output) = 0;

  // The fast path, asked once the parameters are known: whether it serves.
  virtual bool copiesUnchangedLines() const { return false; }
  // Copies the lines at hand that lineStep would write unchanged, up to one
  // that takes the line step. It restates the line step's rule and is
  // checked against it.
  virtual void copyUnchangedLines(ToolFrame&, TextReader&, TextWriter&) {}
};

// Exit statuses of the ends that are no failure of a file operation.
namespace exitStatus {
inline constexpr int success = 0;
inline constexpr int refused = 1;
inline constexpr int breakKey = 255;
}  // namespace exitStatus

class ToolFrame {
 public:
  ToolFrame(ProgramOptions options, platform::KeySource& keys, LineFileSettings settings = {});

  int argumentCount() const { return options_.arguments.count(); }
  ByteView argument(int index) const { return options_.arguments.argument(index); }
  // Unix texts: UTF-8, lines ended by LF.
  bool unixText() const { return options_.unixText; }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }

  // Runs the tool from its banner to its end; gives the exit status. The
  // stop message, if any, is written to standard output, or to standard
  // error when the output itself goes to standard output.
  int run(Tool& tool);

 private:
  void mainSequence(Tool& tool);
  [[noreturn]] void refuse(const Cp866Text& message);
  void showBanner(const Tool& tool);
  void checkArguments(const Tool& tool);
  void openInput();
  void warnOfUnixLineEnds();
  void createOutput();

  ProgramOptions options_;
  platform::KeySource& keys_;
  LineFileSettings settings_;
  Console console_;
  Keyboard keyboard_;
  TextReader input_;
  TextWriter output_;
  TextLine line_;
  bool stopMessageToStandardError_ = false;
};

// The tool of this program; each program defines it.
Tool& programTool();

// What --help and --version show, on standard output; each gives the exit
// status (a failed write ends with its stop).
int showUsage(const Tool& tool);
int showVersion(const Tool& tool);

// The end of a run: its stop message, if it has one, goes to standard
// output, or to standard error when standard output is no place for it.
// Gives the exit status.
int finish(const RunEnd& end, bool stopMessageToStandardError);

}  // namespace frame
