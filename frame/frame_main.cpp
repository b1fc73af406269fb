// The program's entry: the host's signals, terminal and keyboard, then the
// frame's main sequence with this program's tool.
#include "frame/tool_frame.h"
#include "platform/keyboard.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  platform::installSignalHandlers();
  platform::TerminalSession terminal;
  platform::Keyboard keys(terminal);
  frame::ToolFrame frame(platform::CommandLine(argc, argv), keys);
  return frame.run(frame::programTool());
}
