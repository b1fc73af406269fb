// SPDX-License-Identifier: MIT
// zeltu1, the paragraph separator: writes an empty line ahead of every line
// that begins with a space (a red line), and copies every line unchanged.
#include <array>
#include <cstddef>

#include "frame/tool_frame.h"
#include "lines/line_patch.h"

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
struct SeparatorRule {
  static constexpr lines::LineLooks looks{.firstByte = ' '};
  static constexpr bool seesSpaces = false;
  static constexpr lines::LinePatch patch(lines::LineKind kind, bool) {
    return {.lineEndBefore = kind == lines::LineKind::firstByte};
  }
  static constexpr lines::EndPatch atEnd(bool, bool) { return {}; }
};

class ParagraphSeparator final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu1"; }
  Banner banner() const override { return {bannerLines}; }
  lines::Outcome<void> editLines(lines::LinePass& pass) override {
    lines::PatchEdit<SeparatorRule> edit;
    return pass.run(edit);
  }
};

}  // namespace

frame::Tool& frame::programTool() {
  static ParagraphSeparator tool;
  return tool;
}
