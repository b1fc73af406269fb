// SPDX-License-Identifier: MIT
// zeltu4, the red-line indenter: a line that is empty or holds only spaces
// marks the start of a paragraph. It is written as an empty line, and the
// line after it loses its leading spaces and gets exactly indentWidth
// spaces instead. Every other line is copied unchanged.
#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/numbers.h"
#include "frame/tool_frame.h"

namespace {

using frame::ByteView;
using frame::cp866;

constexpr std::array bannerLines = {
    cp866("┌──────────────────────────────────────────────────────┐"),
    cp866("│ Вставляет указанное кол-во отступов в красную строку │"),
    cp866("│ (признак красной строки - пустая строка перед ней)   │"),
    cp866("│                                                      │"),
    cp866("│ Формат вызова: zeltu4.exe <file1> <file2> <n>        │"),
    cp866("│ <file1> - имя исходного файла                        │"),
    cp866("│ <file2> - имя преобразованного файла                 │"),
    cp866("│ Имена этих файлов не должны совпадать!               │"),
    cp866("│ <n> - количество отступов в красной строке           │"),
    cp866("└──────────────────────────────────────────────────────┘"),
};

constexpr frame::Cp866Text widthPrompt = cp866("Введите количество пробелов в красной строке: ");

// The line without its leading spaces.
ByteView stripLeadingSpaces(ByteView line) {
  const auto text = std::find_if(line.begin(), line.end(), [](frame::Byte b) { return b != ' '; });
  return line.subspan(static_cast<std::size_t>(text - line.begin()));
}

// A mark line is empty or holds only spaces.
bool isMarkLine(ByteView line) { return stripLeadingSpaces(line).empty(); }

class RedLineIndenter final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu4"; }
  int argumentsTaken() const override { return 3; }
  frame::Cp866Text argumentsShown() const override { return cp866(" [n]"); }
  Banner banner() const override { return {bannerLines}; }
  ParameterStep parameterStepPoint() const override { return ParameterStep::beforeInputOpen; }

  void parameterStep(frame::ToolFrame& frame) override {
    if (frame.argumentCount() >= 3) {
      // A text that is not a whole number counts as 0.
      indentWidth_ = frame::lowByte(frame::parseInteger(frame.argument(3)).value);
      return;
    }
    // Asked until a number is typed; a text that is not one is dropped with
    // the rest of its line, and the prompt comes again on the next line.
    for (;;) {
      frame.console().ask(widthPrompt);
      const std::int32_t width = frame.keyboard().readNumber();
      if (frame::ioResult() == 0) {
        indentWidth_ = frame::lowByte(width);
        return;
      }
      frame.keyboard().skipLine();
    }
  }

  void lineStep(frame::ToolFrame&, frame::TextLine& line, frame::TextReader& input,
                frame::TextWriter& output) override {
    if (!isMarkLine(line)) {
      output.writeLine(line);
      frame::checkIo();
      return;
    }
    // A mark line: the line after it is a paragraph's first line, read with
    // no end test before it (at the end of the data it is empty).
    input.readLine(line);
    frame::checkIo();
    output.writeLine({});
    frame::checkIo();
    output.write(ByteView(spaces_.data(), indentWidth_));
    output.writeLine(stripLeadingSpaces(line));
    frame::checkIo();
  }

  // Lines that are no mark lines are copied as they stand; a mark line and
  // the line after it take the line step.
  bool copiesUnchangedLines() const override { return true; }
  void copyUnchangedLines(frame::ToolFrame&, frame::TextReader& input, frame::TextWriter& output) override {
    // A line that begins with a space is ordinary unless it is all spaces.
    input.copyRun(output, {.byte = ' ', .empty = true}, [](ByteView line) { return !isMarkLine(line); });
    frame::checkIo();
  }

 private:
  static constexpr std::array<frame::Byte, 255> spaces_ = [] {
    std::array<frame::Byte, 255> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  std::uint8_t indentWidth_ = 0;
};

}  // namespace

frame::Tool& frame::programTool() {
  static RedLineIndenter tool;
  return tool;
}
