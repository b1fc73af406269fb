// SPDX-License-Identifier: MIT
// The program's entry: the options, then the host's standard descriptors,
// signals, terminal and keyboard, then the frame's main sequence with this
// program's tool. Each tool links it and defines programTool().
#include <new>

#include "frame/tool_frame.h"
#include "platform/host_file.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  platform::openClosedStandardDescriptors();
  const frame::ProgramOptions options = frame::parseOptions(platform::CommandLine(argc, argv));
  frame::Tool& tool = frame::programTool();
  try {
    if (options.action == frame::ProgramOptions::Action::help) return frame::showUsage(tool);
    if (options.action == frame::ProgramOptions::Action::version) return frame::showVersion(tool);
  } catch (const std::bad_alloc&) {
    return platform::code::outOfMemory;
  }
  platform::installSignalHandlers();
  platform::TerminalSession terminal;
  platform::Keyboard keys(terminal);
  platform::screen::showQuestionsOn(terminal);
  frame::ToolFrame frame(options, keys);
  return frame.run(tool);
}
