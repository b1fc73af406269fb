// SPDX-License-Identifier: MIT
// zeltu4, the red-line indenter: a line that is empty or holds only spaces
// marks the start of a paragraph. It is written as an empty line, and the
// line after it loses its leading spaces and gets exactly indentWidth
// spaces instead. Every other line is copied unchanged.
#include <array>
#include <cstdint>
#include <optional>

#include "lines/byte_scan.h"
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

// -n N (--indent=N) for n.
constexpr std::array parameterOptionList = {frame::ParameterOption{'n', "indent", true, 3}};

constexpr std::array parameterOptionHelp = {
    cp866("  -n, --indent=N  количество пробелов в красной строке n (0-255)"),
};

constexpr frame::Cp866Text widthPrompt = cp866("Введите количество пробелов в красной строке: ");

// The bytes without their leading spaces.
ByteView stripLeadingSpaces(ByteView bytes) {
  return bytes.subspan(lines::countLeadingBytes(bytes.data(), bytes.data() + bytes.size(), ' '));
}

// The rule: a mark line (empty, or only spaces) is written as an empty
// line, and the line after it loses its leading spaces and gets exactly
// indentWidth spaces instead; at the end of the input that line is empty.
// A line comes in pieces when it is long: its leading spaces are counted,
// not held, until it shows whether it is a mark line.
class IndenterEdit {
 public:
  explicit IndenterEdit(std::uint8_t indentWidth) : indentWidth_(indentWidth) {}

  lines::LineLooks looks() const { return {.firstByte = ' ', .empty = true}; }
  bool wantsNextLine() const { return afterMark_; }

  lines::Outcome<lines::Edited> edit(const lines::LinePiece& piece, lines::LineOutput& output) {
    if (piece.first) {
      kind_ = afterMark_ ? Kind::firstLine : Kind::markLine;
      afterMark_ = false;
      spacesBefore_ = 0;
      if (kind_ == Kind::firstLine) TRY(output.writeRepeated(' ', indentWidth_));
    }
    ByteView bytes = piece.bytes.view();
    switch (kind_) {
      case Kind::firstLine:
        bytes = stripLeadingSpaces(bytes);
        if (!bytes.empty()) kind_ = Kind::ordinary;
        break;
      case Kind::markLine:
        if (stripLeadingSpaces(bytes).empty()) {
          spacesBefore_ += bytes.size();
          bytes = {};
          break;
        }
        // Not a mark line after all: the spaces of the pieces before go out.
        TRY(output.writeRepeated(' ', spacesBefore_));
        kind_ = Kind::ordinary;
        break;
      case Kind::ordinary: break;
    }
    if (piece.last && kind_ == Kind::markLine) {
      afterMark_ = true;
      // An empty line is written as an empty line; one of spaces is emptied.
      if (piece.first && piece.bytes.empty()) return lines::asItStands;
      TRY(output.writeLineEnd());
      return lines::Edited(piece.bytes.size());
    }
    return lines::standingFrom(piece.bytes.size() - bytes.size());
  }

  lines::Outcome<void> atEnd(lines::LineOutput& output, bool) {
    if (!afterMark_) return {};
    TRY(output.writeRepeated(' ', indentWidth_));
    return output.writeLineEnd();
  }

 private:
  enum class Kind { markLine, firstLine, ordinary };

  std::uint8_t indentWidth_;
  bool afterMark_ = false;  // the next line is a paragraph's first line
  Kind kind_ = Kind::ordinary;
  std::size_t spacesBefore_ = 0;  // of a line that may be a mark line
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
    IndenterEdit edit(indentWidth_);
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
