// SPDX-License-Identifier: MIT
// The main sequence every tool runs: banner, argument checks, opening of
// the input, creation of the output, the line loop, closing of both files.
// A tool supplies its banner, an optional parameter step and the edit that
// states its rule on a line (frame/lines/line_edit.h).
#pragma once

#include <cstdint>
#include <span>

#include "frame/console.h"
#include "frame/cp866_text.h"
#include "frame/io_status.h"
#include "frame/keyboard.h"
#include "frame/lines/line_file_settings.h"
#include "frame/lines/line_pass.h"
#include "frame/lines/text_reader.h"
#include "frame/lines/text_writer.h"
#include "frame/options.h"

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
  // Runs the tool's edit over the lines of the input: pass.run(edit).
  virtual void editLines(LinePass& pass) = 0;
};

// The console's break test, for the line files.
class ConsoleBreakCheck final : public BreakCheck {
 public:
  explicit ConsoleBreakCheck(Console& console) : console_(console) {}
  void breakTest() override { console_.breakTest(); }

 private:
  Console& console_;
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
  ConsoleBreakCheck breakCheck_;
  TextReader input_;
  TextWriter output_;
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
