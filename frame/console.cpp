// SPDX-License-Identifier: MIT
#include "frame/console.h"

#include <cstring>

#include "frame/screen_text.h"
#include "platform/signals.h"

namespace frame {
namespace {

// The screen takes what it can and never fails.
Outcome<void> toScreen(const char* bytes, std::size_t count, void* target) {
  platform::screen::show(*static_cast<platform::screen::Target*>(target), bytes, count);
  return {};
}

}  // namespace

Outcome<void> Console::breakTest() {
  if (platform::breakRequested()) [[unlikely]]
    return lines::Stop::breakKey();
  return {};
}

Outcome<void> Console::show(platform::screen::Target target, ByteView text, bool lineEnd) {
  last_ = target;
  if (target == platform::screen::Target::messages && (lineEnd || !text.empty())) lineOpen_ = !lineEnd;
  ScreenText screen(toScreen, &target);
  screen.cp866(text);
  if (lineEnd) screen.lineEnd();
  TRY(screen.flush());
  return breakTest();
}

Outcome<void> Console::write(ByteView text) { return show(platform::screen::Target::messages, text, false); }

Outcome<void> Console::writeLine(ByteView text) { return show(platform::screen::Target::messages, text, true); }

Outcome<void> Console::endOpenLine() {
  if (!lineOpen_) return {};
  return writeLine();
}

Outcome<void> Console::writeLine(const Cp866Text& before, ByteView host, const Cp866Text& after) {
  platform::screen::Target target = last_ = platform::screen::Target::messages;
  lineOpen_ = false;
  ScreenText screen(toScreen, &target);
  screen.cp866(before.view()).host(host).cp866(after.view()).lineEnd();
  TRY(screen.flush());
  return breakTest();
}

Outcome<void> Console::writeLine(const Cp866Text& first, ByteView firstHost, const Cp866Text& second,
                                 ByteView secondHost) {
  platform::screen::Target target = last_ = platform::screen::Target::messages;
  lineOpen_ = false;
  ScreenText screen(toScreen, &target);
  screen.cp866(first.view()).host(firstHost).cp866(second.view()).host(secondHost).lineEnd();
  TRY(screen.flush());
  return breakTest();
}

Outcome<void> Console::writeInfoLine(const Cp866Text& first, ByteView firstHost, const Cp866Text& second,
                                     ByteView secondHost) {
  if (quiet_) return breakTest();
  return writeLine(first, firstHost, second, secondHost);
}

Outcome<void> Console::inform(ByteView text, bool lineEnd) {
  if (quiet_) return breakTest();
  return show(platform::screen::Target::messages, text, lineEnd);
}

Outcome<void> Console::writeInfoRepeated(const Cp866Text& text, std::uint64_t times) {
  Byte gathered[256];
  const ByteView one = text.view();
  std::size_t count = 0;
  for (; times > 0; --times) {
    if (count + one.size() > sizeof gathered) {
      TRY(inform(ByteView(gathered, count), false));
      count = 0;
    }
    std::memcpy(gathered + count, one.data(), one.size());
    count += one.size();
  }
  if (count > 0) TRY(inform(ByteView(gathered, count), false));
  return {};
}

void Console::clearScreen() {
  if (!quiet_) platform::screen::clear();
}

bool Console::showBreak() {
  if (!platform::breakRequested()) return false;
  platform::clearBreakRequest();
  keys_.discardWaiting();
  platform::screen::showBreak(last_);
  return true;
}

}  // namespace frame
