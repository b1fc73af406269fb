// SPDX-License-Identifier: MIT
// What --help and --version show on standard output: the usage line, the
// banner as the screen shows it, the options, the exit statuses and the
// manual page; the name and version, the copyright and the licence. A
// write that fails ends with that failure's stop, like every write.
#include <array>
#include <span>
#include <cstring>

#include "frame/run_end.h"
#include "frame/screen_text.h"
#include "frame/tool_frame.h"
#include "platform/host_file.h"

namespace frame {
namespace {

constexpr Cp866Text usageBefore = cp866("Использование: ");
constexpr Cp866Text usageAfterName = cp866(" [ключи] исходный_файл новый_файл");
constexpr Cp866Text batchUsageBefore = cp866("Пакетом: ");
constexpr Cp866Text batchUsageAfterName = cp866(" [ключи] -i файл... или -o папка файл...");
constexpr std::array optionLines = {
    cp866("Ключи (где угодно до --):"),
    cp866("  -8, --utf8     тексты UTF-8 со строками DOS (CR LF), как их пишет Блокнот"),
    cp866("  -u, --unix     тексты Unix: UTF-8, строки кончаются LF"),
    cp866("  -i, --in-place каждый файл переписывается на месте; при сбое он остаётся как был"),
    cp866("  -o, --output-dir=ПАПКА  каждый файл пишется в папку под своим именем"),
    cp866("  -k, --keep-date  с -i и -o: результат сохраняет дату изменения файла"),
    cp866("  -q, --quiet    без заставки, точек и итога; вопросы, сообщения и предупреждения видны"),
    cp866("  -h, --help     эта справка"),
    cp866("  -V, --version  версия программы"),
    cp866("  --             конец ключей: дальше имя может начинаться с -"),
};
constexpr std::array closingLines = {
    cp866("Имя - означает стандартный ввод (исходный файл) или вывод (новый файл)."),
    cp866("Коды завершения: 0 готово, 1 отказ, 2-6 исходный файл не открыт, иной - код ошибки файла, 255 Ctrl-C"),
    cp866("(в Linux Ctrl-C завершает сигналом SIGINT: оболочка видит код 130 и прерывает цикл)"),
};
constexpr Cp866Text manualPage = cp866("Подробно: ");
constexpr Cp866Text copyright = cp866("Copyright (C) 2026 the zeltu authors");
constexpr Cp866Text licence = cp866("Лицензия MIT: свободная программа без гарантий; условия в файле LICENSE");

ByteView hostText(const char* text) { return {reinterpret_cast<const Byte*>(text), std::strlen(text)}; }

// Hands the gathered text to standard output.
Outcome<void> toStandardOutput(const char* bytes, std::size_t count, void* file) {
  const std::size_t written = TRY(lines::check(static_cast<platform::HostFile*>(file)->write(bytes, count)));
  // A short write: the break key left a wait.
  if (written < count) return lines::Stop::breakKey();
  return {};
}

// Writes what compose gathers to standard output; gives the exit status.
template <class Compose>
int showOnStandardOutput(Compose compose) {
  platform::HostFile file;
  const Outcome<void> shown = [&]() -> Outcome<void> {
    TRY(lines::check(file.useStandardOutput()));
    ScreenText text(toStandardOutput, &file);
    compose(text);
    return text.flush();
  }();
  StopReport report;
  report.toStandardError = true;
  return endRun(shown, report);
}

}  // namespace

int showUsage(const Tool& tool) {
  return showOnStandardOutput([&tool](ScreenText& out) {
    out.cp866(usageBefore.view()).host(hostText(tool.name())).cp866(usageAfterName.view());
    out.cp866(tool.argumentsShown().view()).lineEnd();
    const Tool::Banner banner = tool.banner();
    for (const Cp866Text& line : banner.lines) out.cp866(line.view()).lineEnd();
    if (banner.emptyLineAfter) out.lineEnd();
    out.cp866(batchUsageBefore.view()).host(hostText(tool.name())).cp866(batchUsageAfterName.view()).lineEnd();
    out.cp866(optionLines.front().view()).lineEnd();
    for (const Cp866Text& line : tool.parameterOptionLines()) out.cp866(line.view()).lineEnd();
    for (const Cp866Text& line : std::span(optionLines).subspan(1)) out.cp866(line.view()).lineEnd();
    for (const Cp866Text& line : closingLines) out.cp866(line.view()).lineEnd();
    out.cp866(manualPage.view())
        .host(hostText(platform::manualPageBefore))
        .host(hostText(tool.name()))
        .host(hostText(platform::manualPageAfter))
        .lineEnd();
  });
}

int showVersion(const Tool& tool) {
  return showOnStandardOutput([&tool](ScreenText& out) {
    out.host(hostText(tool.name())).host(hostText(" (zeltu) " ZELTU_VERSION)).lineEnd();
    out.cp866(copyright.view()).lineEnd();
    out.cp866(licence.view()).lineEnd();
  });
}

}  // namespace frame
