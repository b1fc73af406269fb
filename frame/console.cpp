// SPDX-License-Identifier: MIT
#include "frame/console.h"

#include <cstring>

#include "frame/io_status.h"
#include "frame/screen_text.h"
#include "platform/signals.h"

namespace frame {
namespace {

// The target points to the caller's own variable, declared before the ScreenText so that it
// outlives it.
void toScreen(const char* bytes, std::size_t count, void* target) {
  platform::screen::show(*static_cast<platform::screen::Target*>(target), bytes, count);
}

}  // namespace

void Console::show(platform::screen::Target target, ByteView text, bool lineEnd) {
  // A pending status holds back the text and leaves last_ as it was, but the break test below
  // still runs.
  if (!statusPending()) {
    last_ = target;
    ScreenText screen(toScreen, &target);
    screen.cp866(text);
    if (lineEnd) screen.lineEnd();
  }
  breakTest();
}

void Console::write(ByteView text) { show(platform::screen::Target::messages, text, false); }

void Console::writeLine(ByteView text) { show(platform::screen::Target::messages, text, true); }

void Console::writeLine(const Cp866Text& before, ByteView host, const Cp866Text& after) {
  if (!statusPending()) {
    platform::screen::Target target = last_ = platform::screen::Target::messages;
    ScreenText screen(toScreen, &target);
    screen.cp866(before.view()).host(host).cp866(after.view()).lineEnd();
  }
  breakTest();
}

void Console::inform(ByteView text, bool lineEnd) {
  if (quiet_) breakTest();
  else show(platform::screen::Target::messages, text, lineEnd);
}

// A text holds at most 128 bytes, so one always fits the emptied buffer of 256. A text of 3 bytes
// goes out 85 at a time, since the 86th would reach 258. Zero times writes nothing and makes no
// break test.
void Console::writeInfoRepeated(const Cp866Text& text, std::uint64_t times) {
  Byte gathered[256];
  const ByteView one = text.view();
  std::size_t count = 0;
  for (; times > 0; --times) {
    if (count + one.size() > sizeof gathered) {
      inform(ByteView(gathered, count), false);
      count = 0;
    }
    std::memcpy(gathered + count, one.data(), one.size());
    count += one.size();
  }
  if (count > 0) inform(ByteView(gathered, count), false);
}

void Console::clearScreen() {
  if (!quiet_) platform::screen::clear();
}

bool Console::actOnBreak() {
  if (!platform::breakRequested()) return false;
  // Cleared before the run ends, so that later writes do not act on the same key press again.
  platform::clearBreakRequest();
  keys_.discardWaiting();
  platform::screen::showBreak(last_);
  return true;
}

void Console::breakTest() {
  if (actOnBreak()) terminate(255);
}

// Returns where breakTest would throw, so the caller sets the status.
bool Console::close() { return actOnBreak(); }

}  // namespace frame
