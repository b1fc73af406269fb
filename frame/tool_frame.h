// SPDX-License-Identifier: MIT
// The main sequence every tool runs: banner, argument checks, opening of
// the input, creation of the output, the line pass, closing of both files.
// A tool supplies its banner, an optional parameter step and the edit that
// states its rule on a line (lines/line_edit.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "frame/console.h"
#include "frame/cp866_text.h"
#include "frame/keyboard.h"
#include "frame/options.h"
#include "lines/line_file_settings.h"
#include "lines/line_pass.h"
#include "lines/stop.h"
#include "lines/text_reader.h"
#include "lines/text_writer.h"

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
  // The tool's parameters that may be given as options too, and their
  // lines in --help.
  virtual std::span<const ParameterOption> parameterOptions() const { return {}; }
  virtual std::span<const Cp866Text> parameterOptionLines() const { return {}; }
  virtual ParameterStep parameterStepPoint() const { return ParameterStep::none; }
  virtual Outcome<void> parameterStep(ToolFrame&) { return {}; }
  // Runs the tool's edit over the lines of the input: pass.run(edit).
  virtual Outcome<void> editLines(lines::LinePass& pass) = 0;
};

// How a run ended: its exit status, or the break key, which ends the
// program by its signal once the terminal is given back.
struct RunEnding {
  int status;
  bool byBreak;
};

class ToolFrame {
 public:
  ToolFrame(ProgramOptions options, platform::KeySource& keys, const char* toolName,
            lines::LineFileSettings settings = {});
  ToolFrame(const ToolFrame&) = delete;
  ToolFrame& operator=(const ToolFrame&) = delete;
  ~ToolFrame();

  int argumentCount() const { return options_.arguments.count(); }
  ByteView argument(int index) const { return options_.arguments.argument(index); }
  // The tool's parameter at its place (3 or 4): the value of its option,
  // or, in a run of two names, the argument there; nothing when neither
  // gives it. fromOption tells an option's value, which is checked already.
  struct Parameter {
    ByteView text;
    bool fromOption;
  };
  std::optional<Parameter> parameter(int place) const;
  // The low 8 bits of a number given as a parameter, as the tools keep
  // it; a note tells when that changes the number.
  Outcome<std::uint8_t> lowByteOfParameter(std::int32_t value);
  // The text's characters are UTF-8's (--utf8 and --unix), not bytes.
  bool utf8Text() const { return options_.utf8Characters(); }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }

  // Runs the tool from its banner to its end, over two names or a batch.
  RunEnding run(Tool& tool);

 private:
  // The run ends with the message and no stop message of its own.
  Outcome<void> refuse(const Cp866Text& message);
  Outcome<void> refuse(const Cp866Text& before, ByteView host, const Cp866Text& after);
  Outcome<void> showBanner(const Tool& tool);
  Outcome<void> checkOptions();
  Outcome<void> checkArguments(const Tool& tool);
  Outcome<void> checkBatch();
  Outcome<void> twoNames(Tool& tool);
  // A text read from standard input leaves no keyboard there: a question
  // then ends the run, and takes no keys out of the text.
  void keepKeysOutOfText(int index);
  Outcome<void> openInput(ByteView shownName, const char* name);
  // The notes of a text that the options seem not to fit, at its first read.
  Outcome<void> noteTextForm();
  // Whether the output named is standard output, under any of its names,
  // or a standard stream closed at the start: a stop is told on standard
  // error then.
  bool outputNamesStandardOutput() const;
  Outcome<void> createOutput();
  Outcome<void> passAndClose(Tool& tool);
  // A batch: the result of each FILE, and the status of the batch.
  int batch(Tool& tool);
  Outcome<void> batchFile(Tool& tool, int index);
  Outcome<void> summary(int done, int failed);
  // Ends a file's run that did not close its output; shows its stop.
  int endFile(const Outcome<void>& ended);

  ProgramOptions options_;
  platform::KeySource& keys_;
  const char* toolName_;
  lines::LineFileSettings settings_;
  Console console_;
  Keyboard keyboard_;
  lines::TextReader input_;
  lines::TextWriter output_;
  // The names the stop of a file operation shows.
  ByteView inputName_, outputName_;
  // A stop message would go into the text on standard output.
  bool stopMessageToStandardError_ = false;
  // The folder's name of a batch's output, as written (DIR/NAME).
  char* outputPath_ = nullptr;
};

// The tool of this program; each program defines it.
Tool& programTool();

// What --help and --version show, on standard output; each gives the exit
// status (a failed write ends with its stop).
int showUsage(const Tool& tool);
int showVersion(const Tool& tool);

}  // namespace frame
