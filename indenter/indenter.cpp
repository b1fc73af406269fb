// SPDX-License-Identifier: MIT
// zeltu4, the red-line indenter: a line that is empty or holds only spaces
// marks the start of a paragraph. It is written as an empty line, and the
// line after it loses its leading spaces and gets exactly indentWidth
// spaces instead. Every other line is copied unchanged.
#include <array>
#include <cstdint>
#include <optional>

#include "frame/numbers.h"
#include "frame/tool_frame.h"
#include "lines/line_patch.h"

namespace {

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

// -n N (--indent=N) for n.
constexpr std::array parameterOptionList = {frame::ParameterOption{'n', "indent", true, 3}};

constexpr std::array parameterOptionHelp = {
    cp866("  -n, --indent=N  количество пробелов в красной строке n (0-255)"),
};

constexpr frame::Cp866Text widthPrompt = cp866("Введите количество пробелов в красной строке: ");

// The rule: a mark line (empty, or only spaces) is written as an empty
// line, and the line after it loses its leading spaces and gets exactly
// indentWidth spaces instead; at the end of the input that line is empty.
class IndenterRule {
 public:
  static constexpr lines::LineLooks looks{.firstByte = ' ', .empty = true};
  static constexpr bool seesSpaces = true;
  static constexpr lines::LinePatch patch(lines::LineKind kind, bool afterMark) {
    if (afterMark) return {.indentBefore = true, .spacesSkipped = true};
    const bool mark = kind == lines::LineKind::empty || kind == lines::LineKind::spaces;
    return {.spacesSkipped = mark, .marks = mark};
  }
  static constexpr lines::EndPatch atEnd(bool afterMark, bool) { return {.indent = afterMark, .lineEnd = afterMark}; }

  explicit IndenterRule(std::uint8_t indentWidth = 0) : indentWidth_(indentWidth) {}
  std::size_t indent() const { return indentWidth_; }

 private:
  std::uint8_t indentWidth_;
};

class RedLineIndenter final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu4"; }
  int argumentsTaken() const override { return 3; }
  frame::Cp866Text argumentsShown() const override { return cp866(" [n]"); }
  Banner banner() const override { return {bannerLines}; }
  std::span<const frame::ParameterOption> parameterOptions() const override { return parameterOptionList; }
  std::span<const frame::Cp866Text> parameterOptionLines() const override { return parameterOptionHelp; }
  ParameterStep parameterStepPoint() const override { return ParameterStep::beforeInputOpen; }

  lines::Outcome<void> parameterStep(frame::ToolFrame& frame) override {
    if (const std::optional<frame::ToolFrame::Parameter> given = frame.parameter(3)) {
      // A text that is not a whole number counts as 0.
      indentWidth_ = TRY(frame.lowByteOfParameter(frame::parseInteger(given->text).value));
      return {};
    }
    // Asked until a number is typed; a text that is not one is dropped with
    // the rest of its line, and the prompt comes again on the next line.
    for (;;) {
      TRY(frame.console().ask(widthPrompt));
      if (const std::optional<std::int32_t> width = TRY(frame.keyboard().readNumber())) {
        indentWidth_ = frame::lowByte(*width);
        return {};
      }
      TRY(frame.keyboard().skipLine());
    }
  }

  lines::Outcome<void> editLines(lines::LinePass& pass) override {
    lines::PatchEdit<IndenterRule> edit{IndenterRule(indentWidth_)};
    return pass.run(edit);
  }

 private:
  std::uint8_t indentWidth_ = 0;
};

}  // namespace

frame::Tool& frame::programTool() {
  static RedLineIndenter tool;
  return tool;
}
