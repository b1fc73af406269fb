// SPDX-License-Identifier: MIT
// zeltu5, the paragraph wrapper: every input line is one paragraph; a line
// longer than n is broken at spaces into lines of fewer than n characters,
// optionally with an empty line ahead of every paragraph. A mark "." on the
// console tells every 100th line read. Characters are bytes of code page
// 866, or the characters of UTF-8 in Unix texts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "frame/byte_scan.h"
#include "frame/numbers.h"
#include "frame/tool_frame.h"
#include "frame/utf8.h"

namespace {

using frame::Byte;
using frame::ByteView;
using frame::cp866;

constexpr std::array bannerLines = {
    cp866("Перевод файла, содержащего длинные строки (равные абзацу) в файл,"),
    cp866("содержащий строки с ограниченной длиной. Между абзацами можно задать"),
    cp866("пустую строку (если определить 4-й параметр как /y)"),
    cp866("Формат вызова: zeltu5 <oldfile> <newfile> [n] [/y]"),
    cp866("(n - предельно допустимая длина строки)"),
};

constexpr frame::Cp866Text lengthPrompt = cp866("Введите предельную длину строки: ");
constexpr frame::Cp866Text emptyLinePrompt = cp866("Вставлять ли пустую строку после каждого абзаца? (Y/N)");
constexpr frame::Cp866Text progressMark = cp866(".");

// Argument 4: y or Y alone, or - or / followed by y or Y and anything.
bool optionTurnsOn(ByteView option) {
  if (option.size() == 1) return frame::upperCase(option[0]) == 'Y';
  return option.size() >= 2 && (option[0] == '-' || option[0] == '/') && frame::upperCase(option[1]) == 'Y';
}

class ParagraphWrapper final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu5"; }
  int argumentsTaken() const override { return 4; }
  frame::Cp866Text argumentsShown() const override { return cp866(" [n] [/y]"); }
  Banner banner() const override { return {bannerLines, true, true}; }
  ParameterStep parameterStepPoint() const override { return ParameterStep::afterInputOpen; }

  void parameterStep(frame::ToolFrame& frame) override {
    maxLength_ = obtainMaxLength(frame);
    insertEmptyLine_ = obtainEmptyLineOption(frame);
    linesRead_ = 0;
    utf8_ = frame.unixText();
  }

  void lineStep(frame::ToolFrame& frame, frame::TextLine& line, frame::TextReader&,
                frame::TextWriter& output) override {
    countLines(frame, 1);
    if (insertEmptyLine_) {
      output.writeLine({});
      frame::checkIo();
    }
    wrapParagraph(line, output);
  }

  // Without the empty line, lines of at most n characters are copied as
  // they stand.
  bool copiesUnchangedLines() const override { return !insertEmptyLine_; }
  void copyUnchangedLines(frame::ToolFrame& frame, frame::TextReader& input, frame::TextWriter& output) override {
    // A character of UTF-8 is at most four bytes long.
    const std::size_t longestFitting = utf8_ ? 4u * maxLength_ : maxLength_;
    const frame::TextReader::Run run = input.takeRun(longestFitting, [this](ByteView line) { return fits(line); });
    frame::checkIo();
    countLines(frame, run.lines);
    output.writeRun(run.bytes);
    frame::checkIo();
  }

 private:
  static std::uint8_t obtainMaxLength(frame::ToolFrame& frame) {
    if (frame.argumentCount() >= 3) {
      const frame::ParsedInteger given = frame::parseInteger(frame.argument(3));
      if (given.errorPosition == 0) return frame::lowByte(given.value);
    }
    frame.console().ask(lengthPrompt);
    frame::checkIo();
    const std::int32_t typed = frame.keyboard().readNumber();
    frame::checkIo();
    return frame::lowByte(typed);
  }

  static bool obtainEmptyLineOption(frame::ToolFrame& frame) {
    if (frame.argumentCount() >= 4) return optionTurnsOn(frame.argument(4));
    frame.console().ask(emptyLinePrompt);
    frame::checkIo();
    for (;;) {
      const Byte key = frame::upperCase(frame.keyboard().readKey());
      // An extended key answers nothing, whatever letter its scan code has.
      if (key == 0) frame.keyboard().readKey();
      else if (key == 'Y') return true;
      else if (key == 'N') return false;
    }
  }

  // Counts lines read; a mark after every 100th, ahead of its output.
  void countLines(frame::ToolFrame& frame, std::uint64_t lines) {
    for (std::uint64_t marks = (linesRead_ + lines) / 100 - linesRead_ / 100; marks > 0; --marks) {
      frame.console().writeInfo(progressMark);
      frame::checkIo();
    }
    linesRead_ += lines;
  }

  // The end of the first n characters from from on, by the given walk for
  // UTF-8. A text of at most n bytes has at most n characters.
  const Byte* afterMaxLength(const Byte* from, const Byte* end, frame::utf8::Walk walk) const {
    if (static_cast<std::size_t>(end - from) <= maxLength_) return end;
    return utf8_ ? walk(from, end, maxLength_) : from + maxLength_;
  }

  // A line of at most n characters is written unchanged.
  bool fits(ByteView line) const {
    const Byte* const end = line.data() + line.size();
    return line.size() <= maxLength_ || (utf8_ && afterMaxLength(line.data(), end, walks_.afterCharacters) == end);
  }

  // Writes the line as pieces cut at spaces; a line of at most n
  // characters is one piece, unchanged. The break space is the last space
  // among the first n characters of what remains; it is written nowhere.
  // Where there is none, the piece runs to the first space after them;
  // where no space is left at all, the rest is the paragraph's last line.
  void wrapParagraph(const frame::TextLine& line, frame::TextWriter& output) const {
    const Byte* rest = line.data();
    const Byte* const end = rest + line.length();
    // A plain paragraph is looked at once, and then counted the fast way.
    const frame::utf8::Walk walk = utf8_ && line.length() > maxLength_ && walks_.isPlain(rest, end)
                                       ? walks_.afterPlainCharacters
                                       : walks_.afterCharacters;
    for (;;) {
      const Byte* const limit = afterMaxLength(rest, end, walk);
      if (limit == end) break;
      const Byte* breakSpace = frame::findLastByte(rest, limit, ' ');
      if (breakSpace == nullptr)
        breakSpace = static_cast<const Byte*>(std::memchr(limit, ' ', static_cast<std::size_t>(end - limit)));
      if (breakSpace == nullptr) break;
      output.writeLine(ByteView(rest, static_cast<std::size_t>(breakSpace - rest)));
      frame::checkIo();
      rest = breakSpace + 1;
    }
    output.writeLine(ByteView(rest, static_cast<std::size_t>(end - rest)));
    frame::checkIo();
  }

  std::uint8_t maxLength_ = 0;
  bool insertEmptyLine_ = false;
  std::uint64_t linesRead_ = 0;
  bool utf8_ = false;
  frame::utf8::Walks walks_ = frame::utf8::bestWalks();
};

}  // namespace

frame::Tool& frame::programTool() {
  static ParagraphWrapper tool;
  return tool;
}
