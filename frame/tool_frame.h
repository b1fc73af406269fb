// The main sequence every tool runs: banner, argument checks, opening of
// the input, creation of the output, the line loop, closing of both files.
// A tool supplies its banner, an optional parameter step and its line step.
#pragma once

#include <span>

#include "frame/console.h"
#include "frame/cp866_text.h"
#include "frame/keyboard.h"
#include "frame/text_line.h"
#include "frame/text_reader.h"
#include "frame/text_writer.h"
#include "platform/command_line.h"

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
  virtual Banner banner() const = 0;
  virtual ParameterStep parameterStepPoint() const { return ParameterStep::none; }
  virtual void parameterStep(ToolFrame&) {}
  // Called for every line the loop reads; writes its lines to the output
  // and may read further input lines itself.
  virtual void lineStep(ToolFrame& frame, TextLine& line, TextReader& input, TextWriter& output) = 0;
};

// Exit statuses of the ends that are no failure of a file operation.
namespace exitStatus {
inline constexpr int success = 0;
inline constexpr int refused = 1;
inline constexpr int breakKey = 255;
}  // namespace exitStatus

class ToolFrame {
 public:
  ToolFrame(platform::CommandLine commandLine, platform::KeySource& keys, BufferSizes sizes = {});

  int argumentCount() const { return commandLine_.count(); }
  ByteView argument(int index) const { return commandLine_.argument(index); }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }

  // Runs the tool from its banner to its end; gives the exit status. The
  // stop message, if any, is written to standard output.
  int run(Tool& tool);

 private:
  void mainSequence(Tool& tool);
  void checkArguments();
  void openInput();

  platform::CommandLine commandLine_;
  Console console_;
  Keyboard keyboard_;
  TextReader input_;
  TextWriter output_;
  TextLine line_;
};

// The tool of this program; each program defines it.
Tool& programTool();

}  // namespace frame
