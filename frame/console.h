// SPDX-License-Identifier: MIT
// The console: the banner, the messages and the progress marks on the
// screen, the questions (prompts and the echo of typed text) where the
// screen shows them, and the break test after every write. Each write is
// on the screen when it returns; a line with its end is one write. Like
// every output, it writes nothing while a status is pending. A quiet
// console leaves out what only tells how the run goes: the banner, the
// screen clear and the progress marks.
#pragma once

#include <cstdint>

#include "frame/cp866_text.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace frame {

class Console {
 public:
  // The keys that wait are dropped when the break key is acted on.
  Console(platform::KeySource& keys, bool quiet) : keys_(keys), quiet_(quiet) {}

  // Text of the tools, in code page 866, without a line end.
  void write(ByteView text);
  void write(const Cp866Text& text) { write(text.view()); }
  void writeChar(Byte byte) { write(ByteView(&byte, 1)); }
  // One screen line.
  void writeLine(ByteView text = {});
  void writeLine(const Cp866Text& text) { writeLine(text.view()); }
  // One screen line of three parts: tool text, host text (a file name from
  // the command line, its control characters shown as "?"), tool text.
  void writeLine(const Cp866Text& before, ByteView host, const Cp866Text& after);
  // A question's prompt, and the echo of what is typed in answer.
  void ask(const Cp866Text& prompt) { show(platform::screen::Target::questions, prompt.view(), false); }
  void echo(ByteView typed) { show(platform::screen::Target::questions, typed, false); }
  void echoLineEnd() { show(platform::screen::Target::questions, {}, true); }
  // What a quiet console leaves out; the break test runs all the same.
  void clearScreen();
  void writeInfo(const Cp866Text& text) { inform(text.view(), false); }
  void writeInfoLine(const Cp866Text& text = {}) { inform(text.view(), true); }
  // A short text times over, gathered into as few writes as it takes (the
  // progress marks of a whole window of lines).
  void writeInfoRepeated(const Cp866Text& text, std::uint64_t times);

  // Ends the run with status 255 when the break key has been pressed.
  void breakTest();
  // The last break test, at the end of a run: true when the break key was
  // acted on (the run's status becomes 255).
  bool close();

 private:
  void show(platform::screen::Target target, ByteView text, bool lineEnd);
  void inform(ByteView text, bool lineEnd);
  bool actOnBreak();

  platform::KeySource& keys_;
  const bool quiet_;
  // Where the cursor was left: ^C is shown there.
  platform::screen::Target last_ = platform::screen::Target::messages;
};

}  // namespace frame
