// SPDX-License-Identifier: MIT
// The program's entry: the host's standard descriptors and signals, the
// options (--help and --version end there), then the terminal and keyboard
// and the frame's main sequence with this program's tool. Each tool links
// it and defines programTool().
#include <cstdlib>
#include <new>

#include "frame/tool_frame.h"
#include "platform/host_file.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

const frame::RunEnd outOfMemory = frame::stopEnd(platform::code::outOfMemory);

// Memory that cannot be had before the run begins ends the program with
// the stop of code 8 at once: the exception that would carry the stop may
// not be had either, and nothing is open yet that an end must put right.
void outOfMemoryBeforeTheRun() { std::_Exit(frame::finish(outOfMemory, false)); }

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(outOfMemoryBeforeTheRun);
  platform::openClosedStandardDescriptors();
  platform::installSignalHandlers();
  frame::Tool& tool = frame::programTool();
  frame::ProgramOptions options;
  try {
    options = frame::parseOptions(platform::CommandLine(argc, argv), tool.argumentsTaken());
    if (options.action == frame::ProgramOptions::Action::help) return frame::showUsage(tool);
    if (options.action == frame::ProgramOptions::Action::version) return frame::showVersion(tool);
  } catch (const std::bad_alloc&) {
    return frame::finish(outOfMemory, false);
  }
  platform::TerminalSession terminal;
  platform::Keyboard keys(terminal);
  platform::screen::showQuestionsOn(terminal);
  frame::ToolFrame frame(options, keys);
  // From here on the frame's own end takes a failure to get memory.
  std::set_new_handler(nullptr);
  return frame.run(tool);
}
