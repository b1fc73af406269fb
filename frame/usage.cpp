// SPDX-License-Identifier: MIT
// What --help and --version show on standard output: the banner as the
// screen shows it, the options and the manual page; the name and version.
#include <cstring>

#include "frame/screen_text.h"
#include "frame/tool_frame.h"
#include "platform/host_file.h"

namespace frame {
namespace {

constexpr Cp866Text optionsLine =
    cp866("Ключи: -u, --unix - текст Unix (UTF-8, строки через LF); --help; --version; --");
constexpr Cp866Text manualPage = cp866("Подробно: man ");

void toStandardOutput(const char* bytes, std::size_t count, void*) { platform::writeStandardOutput(bytes, count); }

ByteView hostText(const char* text) { return {reinterpret_cast<const Byte*>(text), std::strlen(text)}; }

}  // namespace

int showUsage(const Tool& tool) {
  const Tool::Banner banner = tool.banner();
  ScreenText out(toStandardOutput, nullptr);
  for (const Cp866Text& line : banner.lines) out.cp866(line.view()).lineEnd();
  if (banner.emptyLineAfter) out.lineEnd();
  out.cp866(optionsLine.view()).lineEnd();
  out.cp866(manualPage.view()).host(hostText(tool.name())).lineEnd();
  return exitStatus::success;
}

int showVersion(const Tool& tool) {
  ScreenText out(toStandardOutput, nullptr);
  out.host(hostText(tool.name())).host(hostText(" (zeltu) " ZELTU_VERSION)).lineEnd();
  return exitStatus::success;
}

}  // namespace frame
