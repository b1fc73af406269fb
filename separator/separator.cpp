// SPDX-License-Identifier: MIT
// zeltu1, the paragraph separator: writes an empty line ahead of every line
// that begins with a space (a red line), and copies every line unchanged.
#include <array>
#include <cstdint>

#include "frame/tool_frame.h"

namespace {

using frame::cp866;

constexpr std::array bannerLines = {
    cp866("┌───────────────────────────────────────────────┐"),
    cp866("│ Вставляет пустую строку перед каждым абзацем  │"),
    cp866("│ (признак начала абзаца - красная строка, т.е. │"),
    cp866("│ хотя бы один пробел в 1-й строке абзаца).     │"),
    cp866("│                                               │"),
    cp866("│ Формат вызова: zeltu1.exe <file1> <file2>     │"),
    cp866("│ <file1> - имя исходного файла                 │"),
    cp866("│ <file2> - имя преобразованного файла          │"),
    cp866("│ Имена этих файлов не должны совпадать!        │"),
    cp866("└───────────────────────────────────────────────┘"),
};

bool beginsWithSpace(frame::ByteView line) { return !line.empty() && line[0] == ' '; }

class ParagraphSeparator final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu1"; }
  Banner banner() const override { return {bannerLines}; }

  void lineStep(frame::ToolFrame&, frame::TextLine& line, frame::TextReader&, frame::TextWriter& output) override {
    if (beginsWithSpace(line)) {
      output.writeLine({});
      frame::checkIo();
    }
    output.writeLine(line);
    frame::checkIo();
  }

  // Lines that do not begin with a space are copied as they stand.
  bool copiesUnchangedLines() const override { return true; }
  void copyUnchangedLines(frame::ToolFrame&, frame::TextReader& input, frame::TextWriter& output) override {
    input.copyRun(output, {.byte = ' '});
    frame::checkIo();
  }
};

}  // namespace

frame::Tool& frame::programTool() {
  static ParagraphSeparator tool;
  return tool;
}
