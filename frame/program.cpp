// SPDX-License-Identifier: MIT
// The program's entry: the host's standard descriptors and signals, the
// options (--help and --version end there), then the terminal and keyboard
// and the frame's main sequence with this program's tool. Each tool links
// it and defines programTool().
#include <new>

#include "frame/tool_frame.h"
#include "platform/host_file.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  platform::openClosedStandardDescriptors();
  platform::installSignalHandlers();
  frame::Tool& tool = frame::programTool();
  frame::ProgramOptions options;
  try {
    options = frame::parseOptions(platform::CommandLine(argc, argv), tool.argumentsTaken());
    if (options.action == frame::ProgramOptions::Action::help) return frame::showUsage(tool);
    if (options.action == frame::ProgramOptions::Action::version) return frame::showVersion(tool);
  } catch (const std::bad_alloc&) {
    return platform::code::outOfMemory;
  }
  platform::TerminalSession terminal;
  platform::Keyboard keys(terminal);
  platform::screen::showQuestionsOn(terminal);
  frame::ToolFrame frame(options, keys);
  return frame.run(tool);
}
