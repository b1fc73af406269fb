// SPDX-License-Identifier: MIT
#include "frame/run_end.h"

#include <cstdio>
#include <cstring>

#include "frame/causes.h"
#include "frame/screen_text.h"
#include "platform/host_file.h"

namespace frame {
namespace {

lines::Outcome<void> toStream(const char* bytes, std::size_t count, void* toStandardError) {
  if (*static_cast<const bool*>(toStandardError)) platform::writeStandardError(bytes, count);
  else platform::writeStandardOutput(bytes, count);
  return {};
}

platform::ByteView hostText(const char* text) {
  return {reinterpret_cast<const platform::Byte*>(text), std::strlen(text)};
}

// "zeltu5: out/x.TXT: путь не найден", in the screen's characters.
void nameTheFile(const lines::Stop& stop, const StopReport& report) {
  const platform::ByteView name = stop.file == lines::StopFile::input ? report.input : report.output;
  bool toStandardError = report.toStandardError;
  ScreenText line(toStream, &toStandardError);
  line.host(hostText(report.tool)).host(hostText(": ")).host(name).host(hostText(": "));
  line.cp866(causeOf(stop.code).view()).lineEnd();
  static_cast<void>(line.flush());
}

}  // namespace

StopMessage stopMessage(platform::Code code, lines::ErrorPlace place) {
  StopMessage message{};
  const int length = std::snprintf(message.text, sizeof message.text, "Runtime error %03d at %04X:%04X.\r\n",
                                   platform::exitStatusOf(code), place.segment, place.offset);
  message.length = static_cast<std::size_t>(length);
  return message;
}

int endRun(const lines::Outcome<void>& outcome, const StopReport& report) {
  if (outcome.ok()) return platform::exitSuccess;
  const lines::Stop& stop = outcome.failure();
  if (stop.place) {
    const StopMessage message = stopMessage(stop.code, *stop.place);
    if (report.toStandardError) platform::writeStandardError(message.text, message.length);
    else platform::writeStandardOutput(message.text, message.length);
    if (stop.file != lines::StopFile::none) nameTheFile(stop, report);
  }
  return platform::exitStatusOf(stop.code);
}

}  // namespace frame
