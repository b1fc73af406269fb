// SPDX-License-Identifier: MIT
// The program's entry: the host's standard descriptors and signals, the
// options (--help and --version end there), then the terminal and keyboard
// and the frame's main sequence with this program's tool. Each tool links
// it and defines programTool().
#include "frame/run_end.h"
#include "frame/tool_frame.h"
#include "platform/command_line.h"
#include "platform/host_file.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  platform::openClosedStandardDescriptors();
  platform::installSignalHandlers();
  frame::Tool& tool = frame::programTool();
  const platform::Result<platform::CommandLine> commandLine = platform::CommandLine::ofProgram(argc, argv);
  if (!commandLine.ok()) return frame::endRun(lines::Stop::at(commandLine.failure()), {});
  const frame::ProgramOptions options =
      frame::parseOptions(commandLine.value(), tool.argumentsTaken(), tool.parameterOptions());
  if (options.action == frame::ProgramOptions::Action::help) return frame::showUsage(tool);
  if (options.action == frame::ProgramOptions::Action::version) return frame::showVersion(tool);
  const frame::RunEnding ending = [&] {
    platform::TerminalSession terminal;
    platform::screen::showQuestionsOn(terminal);
    frame::ToolFrame frame(options, platform::hostKeyboard(terminal), tool.name());
    return frame.run(tool);
  }();
  // The terminal is the user's again: the break key ends the program as
  // the shell expects of a run it interrupted.
  if (ending.byBreak) return platform::endByBreak();
  return ending.status;
}
