// SPDX-License-Identifier: MIT
// Reads keys and numbers the way the tools do and prints what it got, one
// line each on standard output, for the keyboard tests in a real terminal.
//   keyboard_probe key number skip ...
// "key" prints the code readKey gives, "number" the value readNumber gives
// and its status (0, or 106 with the value 0 for a text that is no
// number), "skip" discards the rest of the typed line, "pause" sleeps half
// a second. A stop shows its message, as a tool's run does, and ends the
// probe with its status.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

#include "frame/console.h"
#include "frame/keyboard.h"
#include "frame/run_end.h"
#include "lines/stop.h"
#include "platform/codes.h"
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

lines::Outcome<void> probe(frame::Keyboard& keyboard, int steps, char** step) {
  for (int i = 0; i < steps; ++i) {
    if (std::strcmp(step[i], "key") == 0) {
      say("key %ld\n", TRY(keyboard.readKey()));
    } else if (std::strcmp(step[i], "number") == 0) {
      const std::optional<std::int32_t> value = TRY(keyboard.readNumber());
      if (value) say("number %ld status %ld\n", *value, 0);
      else say("number %ld status %ld\n", 0, platform::exitStatusOf(platform::Code::notANumber));
    } else if (std::strcmp(step[i], "skip") == 0) {
      TRY(keyboard.skipLine());
    } else if (std::strcmp(step[i], "pause") == 0) {
      usleep(500000);
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  platform::installSignalHandlers();
  platform::TerminalSession terminal;
  platform::KeySource& keys = platform::hostKeyboard(terminal);
  frame::Console console(keys, false);
  frame::Keyboard keyboard(keys, console);
  say("ready %ld\n", terminal.present() ? 1 : 0);
  const lines::Outcome<void> ended = probe(keyboard, argc - 1, argv + 1);
  const int status =
      console.showBreak() ? platform::exitStatusOf(platform::Code::breakKey) : frame::endRun(ended, {});
  say("done %ld\n", status);
  return status;
}
