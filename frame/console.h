// The console: text written at the cursor of the screen, each write shown
// when it returns, and the break test after every write. Like every output,
// it writes nothing while a status is pending.
#pragma once

#include "frame/cp866_text.h"
#include "platform/keyboard.h"

namespace frame {

class Console {
 public:
  // The keys that wait are dropped when the break key is acted on.
  explicit Console(platform::KeySource& keys) : keys_(keys) {}

  // Text of the tools, in code page 866.
  void write(ByteView text);
  void write(const Cp866Text& text) { write(text.view()); }
  void writeChar(Byte byte) { write(ByteView(&byte, 1)); }
  void writeLine(ByteView text = {});
  void writeLine(const Cp866Text& text) { writeLine(text.view()); }
  // Text from the host (a file name from the command line), shown as given.
  void writeHostText(ByteView text);
  void clearScreen();

  // Ends the run with status 255 when the break key has been pressed.
  void breakTest();
  // The last break test, at the end of a run: true when the break key was
  // acted on (the run's status becomes 255).
  bool close();

 private:
  bool actOnBreak();

  platform::KeySource& keys_;
};

}  // namespace frame
