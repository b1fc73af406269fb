// SPDX-License-Identifier: MIT
// zeltu5, the paragraph wrapper: every input line is one paragraph; a line
// longer than n is broken at spaces into lines of at most n characters (a
// longer word stands whole), optionally with an empty line ahead of every
// paragraph. A mark "." on the console tells every 100th line read.
// Characters are bytes of code page 866, or the characters of UTF-8 in
// Unix texts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "lines/byte_scan.h"
#include "lines/line_edit.h"
#include "lines/utf8.h"
#include "frame/numbers.h"
#include "frame/tool_frame.h"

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

// -w N (--width=N) for n, -y (--empty-line) for /y, --no-empty-line for n.
constexpr std::array parameterOptionList = {
    frame::ParameterOption{'w', "width", true, 3},
    frame::ParameterOption{'y', "empty-line", false, 4, "y"},
    frame::ParameterOption{0, "no-empty-line", false, 4, "n"},
};

constexpr std::array parameterOptionHelp = {
    cp866("  -w, --width=N  предельная длина строки n (0-255)"),
    cp866("  -y, --empty-line  пустая строка перед каждым абзацем (/y)"),
    cp866("  --no-empty-line   без пустых строк (n): ни одного вопроса при -w"),
};

constexpr frame::Cp866Text lengthPrompt = cp866("Введите предельную длину строки: ");
constexpr frame::Cp866Text emptyLinePrompt = cp866("Вставлять ли пустую строку после каждого абзаца? (Y/N)");
constexpr frame::Cp866Text progressMark = cp866(".");

// Argument 4: y or Y alone, or - or / followed by y or Y and anything.
bool optionTurnsOn(ByteView option) {
  if (option.size() == 1) return frame::upperCase(option[0]) == 'Y';
  return option.size() >= 2 && (option[0] == '-' || option[0] == '/') && frame::upperCase(option[1]) == 'Y';
}

// The rule: a line of at most n characters is written unchanged; a longer
// one is written as pieces cut at spaces. The break space is the last space
// among the first n characters of what remains; it is written nowhere.
// Where there is none, the piece runs to the first space after them (the
// over-long word, written as it is read); where no space is left at all,
// the rest is the paragraph's last line. With the option, an empty line
// goes ahead of every paragraph. A mark "." on the console tells every
// 100th line read, ahead of its output.
class WrapperEdit {
 public:
  WrapperEdit(std::uint8_t maxLength, bool insertEmptyLine, bool utf8, frame::Console& console)
      : maxLength_(maxLength), insertEmptyLine_(insertEmptyLine), utf8_(utf8), console_(console) {}

  // A line of at most n bytes has at most n characters.
  lines::LineLooks looks() const { return {.longerThan = maxLength_, .every = insertEmptyLine_}; }
  bool wantsNextLine() const { return false; }
  lines::Outcome<void> atEnd(lines::LineOutput&, bool) { return {}; }

  lines::Outcome<void> linesRead(std::uint64_t count) {
    const std::uint64_t marks = (linesRead_ + count) / 100 - linesRead_ / 100;
    linesRead_ += count;
    return console_.writeInfoRepeated(progressMark, marks);
  }

  // Inlined into the pass, which calls it for most lines.
  [[gnu::always_inline]] lines::Outcome<lines::Edited> edit(const lines::LinePiece& piece,
                                                             lines::LineOutput& output) {
    if (piece.first) {
      if (insertEmptyLine_) TRY(output.writeLineEnd());
      inLongWord_ = false;
    }
    const Byte* const begin = piece.bytes.data();
    const Byte* const end = begin + piece.bytes.size();
    const Byte* rest = begin;
    // Taken once: the writes below could change any byte, as far as the
    // compiler knows, so members would be read again at every line.
    const std::size_t held = heldBytes();
    // A plain text is looked at once, and then counted the fast way.
    const lines::utf8::Walk walk = utf8_ && piece.bytes.size() > maxLength_ && walks_.isPlain(begin, end)
                                       ? walks_.afterPlainCharacters
                                       : walks_.afterCharacters;
    for (;;) {
      if (inLongWord_) {
        const auto* space = static_cast<const Byte*>(std::memchr(rest, ' ', static_cast<std::size_t>(end - rest)));
        if (space == nullptr) break;
        TRY(output.writeLineFromInput(piece.bytes.part(rest, space)));
        rest = space + 1;
        inLongWord_ = false;
      }
      // Of a line that goes on, what remains is looked at only while it
      // holds n characters and the one after them for sure; less of it
      // comes again with the next piece.
      if (!piece.last && static_cast<std::size_t>(end - rest) < held)
        return lines::Edited(static_cast<std::size_t>(rest - begin));
      const Byte* const limit = afterMaxLength(rest, end, walk);
      if (limit == end) break;
      const Byte* const breakSpace = lines::findLastByte(rest, limit, ' ');
      if (breakSpace == nullptr) {
        // No break point: the piece runs on to the next space.
        TRY(output.writeFromInput(piece.bytes.part(rest, limit)));
        rest = limit;
        inLongWord_ = true;
        continue;
      }
      TRY(output.writeLineFromInput(piece.bytes.part(rest, breakSpace)));
      rest = breakSpace + 1;
    }
    // The rest goes out as it stands.
    return lines::standingFrom(static_cast<std::size_t>(rest - begin));
  }

 private:
  // n characters and one more, as bytes.
  std::size_t heldBytes() const { return utf8_ ? 4u * (maxLength_ + 1u) : maxLength_ + 1u; }

  // The end of the first n characters from from on, by the given walk for
  // UTF-8. A text of at most n bytes has at most n characters.
  const Byte* afterMaxLength(const Byte* from, const Byte* end, lines::utf8::Walk walk) const {
    if (static_cast<std::size_t>(end - from) <= maxLength_) return end;
    return utf8_ ? walk(from, end, maxLength_) : from + maxLength_;
  }

  std::uint8_t maxLength_;
  bool insertEmptyLine_;
  bool utf8_;
  frame::Console& console_;
  std::uint64_t linesRead_ = 0;
  bool inLongWord_ = false;  // the piece of an over-long word goes on
  lines::utf8::Walks walks_ = lines::utf8::bestWalks();
};

class ParagraphWrapper final : public frame::Tool {
 public:
  const char* name() const override { return "zeltu5"; }
  int argumentsTaken() const override { return 4; }
  frame::Cp866Text argumentsShown() const override { return cp866(" [n] [/y]"); }
  Banner banner() const override { return {bannerLines, true, true}; }
  std::span<const frame::ParameterOption> parameterOptions() const override { return parameterOptionList; }
  std::span<const frame::Cp866Text> parameterOptionLines() const override { return parameterOptionHelp; }
  ParameterStep parameterStepPoint() const override { return ParameterStep::afterInputOpen; }

  lines::Outcome<void> parameterStep(frame::ToolFrame& frame) override {
    maxLength_ = TRY(obtainMaxLength(frame));
    insertEmptyLine_ = TRY(obtainEmptyLineOption(frame));
    utf8_ = frame.utf8Text();
    console_ = &frame.console();
    return {};
  }

  lines::Outcome<void> editLines(lines::LinePass& pass) override {
    WrapperEdit edit(maxLength_, insertEmptyLine_, utf8_, *console_);
    return pass.run(edit);
  }

 private:
  static lines::Outcome<std::uint8_t> obtainMaxLength(frame::ToolFrame& frame) {
    if (const std::optional<frame::ToolFrame::Parameter> given = frame.parameter(3)) {
      const frame::ParsedInteger parsed = frame::parseInteger(given->text);
      if (parsed.errorPosition == 0) return frame.lowByteOfParameter(parsed.value);
    }
    TRY(frame.console().ask(lengthPrompt));
    const std::optional<std::int32_t> typed = TRY(frame.keyboard().readNumber());
    if (!typed) return lines::Stop::at(platform::Code::notANumber);
    return frame::lowByte(*typed);
  }

  static lines::Outcome<bool> obtainEmptyLineOption(frame::ToolFrame& frame) {
    if (const std::optional<frame::ToolFrame::Parameter> given = frame.parameter(4)) return optionTurnsOn(given->text);
    TRY(frame.console().ask(emptyLinePrompt));
    for (;;) {
      const Byte key = frame::upperCase(TRY(frame.keyboard().readKey()));
      // An extended key answers nothing, whatever letter its scan code has.
      if (key == 0) TRY(frame.keyboard().readKey());
      else if (key == 'Y') return true;
      else if (key == 'N') return false;
    }
  }

  std::uint8_t maxLength_ = 0;
  bool insertEmptyLine_ = false;
  bool utf8_ = false;
  frame::Console* console_ = nullptr;
};

}  // namespace

frame::Tool& frame::programTool() {
  static ParagraphWrapper tool;
  return tool;
}
