// SPDX-License-Identifier: MIT
// Reads keys and numbers the way the tools do and prints what it got, one
// line each on standard output, for the keyboard tests in a real terminal.
//   keyboard_probe key number skip ...
// "key" prints the code readKey gives, "number" the value readNumber gives
// and the status it left (taken with ioResult), "skip" discards the rest of
// the typed line, "pause" sleeps half a second.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "frame/console.h"
#include "frame/io_status.h"
#include "frame/keyboard.h"
#include "platform/host_file.h"
#include "platform/keyboard.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

void say(const char* format, long a, long b = 0) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, format, a, b);
  platform::writeStandardOutput(text, static_cast<std::size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
  platform::installSignalHandlers();
  platform::TerminalSession terminal;
  platform::Keyboard keys(terminal);
  frame::Console console(keys, false);
  frame::Keyboard keyboard(keys, console);
  say("ready %ld\n", terminal.present() ? 1 : 0);
  int status = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "key") == 0) {
        say("key %ld\n", keyboard.readKey());
      } else if (std::strcmp(argv[i], "number") == 0) {
        const long value = keyboard.readNumber();
        say("number %ld status %ld\n", value, frame::ioResult());
      } else if (std::strcmp(argv[i], "skip") == 0) {
        keyboard.skipLine();
      } else if (std::strcmp(argv[i], "pause") == 0) {
        usleep(500000);
      }
    }
  } catch (const frame::RunEnd& end) {
    if (end.stopMessage) {
      const frame::StopMessage message = frame::stopMessage(end.code, end.place);
      platform::writeStandardOutput(message.text, message.length);
    }
    status = end.status;
  }
  if (console.close()) status = 255;
  say("done %ld\n", status);
  return status & 0xFF;
}
