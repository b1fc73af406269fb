#include "frame/console.h"

#include "frame/io_status.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace frame {

void Console::write(ByteView text) {
  if (!statusPending()) platform::screen::writeCp866(text);
  breakTest();
}

void Console::writeLine(ByteView text) {
  if (!statusPending()) {
    platform::screen::writeCp866(text);
    static constexpr Byte lineEnd[2] = {13, 10};
    platform::screen::writeCp866(lineEnd);
  }
  breakTest();
}

void Console::writeHostText(ByteView text) {
  if (!statusPending()) platform::screen::writeHost(text);
  breakTest();
}

void Console::clearScreen() { platform::screen::clear(); }

bool Console::actOnBreak() {
  if (!platform::breakRequested()) return false;
  platform::clearBreakRequest();
  keys_.discardWaiting();
  static constexpr Byte shown[4] = {'^', 'C', 13, 10};
  platform::screen::writeCp866(shown);
  return true;
}

void Console::breakTest() {
  if (actOnBreak()) terminate(255);
}

bool Console::close() { return actOnBreak(); }

}  // namespace frame
