// SPDX-License-Identifier: MIT
// The console: the banner, the messages and the progress marks on the
// screen, the questions (prompts and the echo of typed text) where the
// screen shows them, and the break test after every write. Each write is
// on the screen when it returns; a line with its end is one write. A quiet
// console leaves out what only tells how the run goes: the banner, the
// screen clear and the progress marks.
#pragma once

#include <cstdint>

#include "frame/cp866_text.h"
#include "lines/stop.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace frame {

using lines::Outcome;

class Console {
 public:
  Console(platform::KeySource& keys, bool quiet) : keys_(keys), quiet_(quiet) {}

  // Text of the tools, in code page 866, without a line end. Every write
  // ends with the break test.
  Outcome<void> write(ByteView text);
  Outcome<void> write(const Cp866Text& text) { return write(text.view()); }
  // One screen line.
  Outcome<void> writeLine(ByteView text = {});
  Outcome<void> writeLine(const Cp866Text& text) { return writeLine(text.view()); }
  // One screen line of three parts: tool text, host text (a file name from
  // the command line, its control characters shown as "?"), tool text.
  Outcome<void> writeLine(const Cp866Text& before, ByteView host, const Cp866Text& after);
  // And of four: a number or a name behind each tool text.
  Outcome<void> writeLine(const Cp866Text& first, ByteView firstHost, const Cp866Text& second, ByteView secondHost);
  // The same line, left out by a quiet console (a summary).
  Outcome<void> writeInfoLine(const Cp866Text& first, ByteView firstHost, const Cp866Text& second,
                              ByteView secondHost);
  // A question's prompt, and the echo of what is typed in answer.
  Outcome<void> ask(const Cp866Text& prompt) { return show(platform::screen::Target::questions, prompt.view(), false); }
  Outcome<void> echo(ByteView typed) { return show(platform::screen::Target::questions, typed, false); }
  Outcome<void> echoLineEnd() { return show(platform::screen::Target::questions, {}, true); }
  // What a quiet console leaves out; the break test runs all the same.
  void clearScreen();
  Outcome<void> writeInfo(const Cp866Text& text) { return inform(text.view(), false); }
  Outcome<void> writeInfoLine(const Cp866Text& text = {}) { return inform(text.view(), true); }
  // A short text times over, gathered into as few writes as it takes (the
  // progress marks of a whole window of lines).
  Outcome<void> writeInfoRepeated(const Cp866Text& text, std::uint64_t times);

  // Ends the line that the last messages left open (progress marks), so
  // that what follows begins a line of its own.
  Outcome<void> endOpenLine();

  // The break test: a pressed break key ends the run.
  static Outcome<void> breakTest();
  // The break key's end on the screen: its mark where the cursor was left,
  // and the keys that wait dropped. Gives whether the key was pressed.
  bool showBreak();

 private:
  Outcome<void> show(platform::screen::Target target, ByteView text, bool lineEnd);
  Outcome<void> inform(ByteView text, bool lineEnd);

  platform::KeySource& keys_;
  const bool quiet_;
  // Where the cursor was left: ^C is shown there.
  platform::screen::Target last_ = platform::screen::Target::messages;
  bool lineOpen_ = false;  // the messages' last line has no line end yet
};

}  // namespace frame
