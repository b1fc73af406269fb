// SPDX-License-Identifier: MIT
// zeltu1, the paragraph separator: writes an empty line ahead of every line
// that begins with a space (a red line), and copies every line unchanged.
#include <array>
#include <cstddef>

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

// The rule: an empty line ahead of a line that begins with a space.
class SeparatorEdit {
 public:
  static constexpr frame::Byte redLine = ' ';
  lines::LineLooks looks() const { return {.firstByte = redLine}; }
  lines::Outcome<lines::Edited> edit(const lines::LinePiece& piece, lines::LineOutput& output) {
    if (piece.first && !piece.bytes.empty() && piece.bytes[0] == redLine) TRY(output.writeLineEnd());
    return lines::asItStands;
  }
  bool wantsNextLine() const { return false; }
  lines::Outcome<void> atEnd(lines::LineOutput&, bool) { return {}; }
};

class ParagraphSeparator final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu1"; }
  Banner banner() const override { return {bannerLines}; }
  lines::Outcome<void> editLines(lines::LinePass& pass) override {
    SeparatorEdit edit;
    return pass.run(edit);
  }
};

}  // namespace

frame::Tool& frame::programTool() {
  static ParagraphSeparator tool;
  return tool;
}
