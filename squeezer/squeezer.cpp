// SPDX-License-Identifier: MIT
// zeltu2, the blank-line squeezer: shortens every run of empty lines by one
// line. A run that ends the input keeps one line fewer too, but a single
// empty line there stays. Lines of spaces are not empty.
#include <array>
#include <cstdint>

#include "frame/tool_frame.h"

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

class BlankLineSqueezer final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu2"; }
  Banner banner() const override { return {bannerLines}; }

  void lineStep(frame::ToolFrame&, frame::TextLine& line, frame::TextReader& input,
                frame::TextWriter& output) override {
    if (!line.empty()) {
      output.writeLine(line);
      frame::checkIo();
      return;
    }
    // The line is the first of a run: read on to its end. The last empty
    // line of a run that ends the input is not counted; it is the line
    // written after the run.
    std::uint64_t runLength = 0;
    for (;;) {
      input.readLine(line);
      frame::checkIo();
      const bool ended = input.atEnd();
      frame::checkIo();
      if (ended || !line.empty()) break;
      ++runLength;
    }
    ++runLength;
    for (std::uint64_t i = 1; i < runLength; ++i) {
      output.writeLine({});
      frame::checkIo();
    }
    output.writeLine(line);
    frame::checkIo();
  }

  // Lines that are not empty are copied as they stand.
  bool copiesUnchangedLines() const override { return true; }
  void copyUnchangedLines(frame::ToolFrame&, frame::TextReader& input, frame::TextWriter& output) override {
    input.copyRun(output, {.empty = true});
    frame::checkIo();
  }
};

}  // namespace

frame::Tool& frame::programTool() {
  static BlankLineSqueezer tool;
  return tool;
}
