// SPDX-License-Identifier: MIT
// zeltu2, the blank-line squeezer: shortens every run of empty lines by one
// line. A run that ends the input keeps one line fewer too, but a single
// empty line there stays. Lines of spaces are not empty.
#include <array>
#include <cstddef>

#include "frame/tool_frame.h"
#include "lines/line_patch.h"

namespace {

using frame::cp866;

constexpr std::array bannerLines = {
    cp866("┌────────────────────────────────────────────────────┐"),
    cp866("│ Убирает лишние пустые строки перед каждого абзаца  │"),
    cp866("│ (признак начала абзаца - красная строка, т.е.      │"),
    cp866("│ хотя бы один пробел в 1-й строке абзаца).          │"),
    cp866("│                                                    │"),
    cp866("│ Формат вызова: zeltu2.exe <file1> <file2>          │"),
    cp866("│ <file1> - имя исходного файла                      │"),
    cp866("│ <file2> - имя преобразованного файла               │"),
    cp866("│ Имена этих файлов не должны совпадать!             │"),
    cp866("└────────────────────────────────────────────────────┘"),
};

// The rule: the first empty line of every run is dropped. So a run of k
// empty lines keeps k - 1; a single empty line that ends the input is
// written all the same, at the end.
struct SqueezerRule {
  static constexpr lines::LineLooks looks{.empty = true};
  static constexpr bool seesSpaces = false;
  // Every empty line marks the next as one after it.
  static constexpr lines::LinePatch patch(lines::LineKind kind, bool afterMark) {
    const bool empty = kind == lines::LineKind::empty;
    return {.dropped = empty && !afterMark, .marks = empty};
  }
  static constexpr lines::EndPatch atEnd(bool, bool afterDropped) { return {.lineEnd = afterDropped}; }
};

class BlankLineSqueezer final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu2"; }
  Banner banner() const override { return {bannerLines}; }
  lines::Outcome<void> editLines(lines::LinePass& pass) override {
    lines::PatchEdit<SqueezerRule> edit;
    return pass.run(edit);
  }
};

}  // namespace

frame::Tool& frame::programTool() {
  static BlankLineSqueezer tool;
  return tool;
}
