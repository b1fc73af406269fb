// SPDX-License-Identifier: MIT
#include "frame/tool_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/run_end.h"
#include "platform/command_line.h"
#include "platform/host_file.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace frame {
namespace {

using lines::Stop;
using platform::Code;

constexpr Cp866Text noNames = cp866("Не заданы имена файлов!");
constexpr Cp866Text noOutputName = cp866("Не задано имя преобразованного файла!");
constexpr Cp866Text sameNames = cp866("Имена файлов не должны совпадать!");
constexpr Cp866Text notFoundBefore = cp866("Файл ");
constexpr Cp866Text notFoundAfter = cp866(" не найден!");
constexpr Cp866Text unknownOptionBefore = cp866("Неизвестный ключ ");
constexpr Cp866Text unknownOptionAfter = cp866("!");
constexpr Cp866Text badNumberBefore = cp866("Ключ ");
constexpr Cp866Text badNumberAfter = cp866(": нужно целое число от 0 до 255!");
constexpr Cp866Text noFolderAfter = cp866(": нужно имя папки!");
constexpr Cp866Text givenTwiceBefore = cp866("Параметр задан дважды: ключом --");
constexpr Cp866Text givenTwiceAfter = cp866(" и в командной строке!");
constexpr Cp866Text inPlaceAndFolder = cp866("Ключи -i и -o несовместимы!");
constexpr Cp866Text tooManyArguments = cp866("Слишком много параметров!");
constexpr Cp866Text standardStreamInBatch = cp866("Имя - не годится для ключей -i и -o: у стандартного ввода нет имени!");
constexpr Cp866Text notRegularAfter = cp866(" - не обычный файл; он оставлен как есть!");
constexpr Cp866Text rewrittenAfter = cp866(" уже переписан в этом запуске!");
constexpr Cp866Text hardLinksBefore = cp866("У файла ");
constexpr Cp866Text hardLinksAfter = cp866(" несколько имён (жёстких ссылок); он оставлен как есть!");
constexpr Cp866Text sameLeafBefore = cp866("Имя ");
constexpr Cp866Text sameLeafAfter = cp866(" уже записано в папку в этом запуске!");
constexpr Cp866Text summaryDone = cp866("Готово файлов: ");
constexpr Cp866Text summaryFailed = cp866(", с ошибками: ");
constexpr Cp866Text lowByteBefore = cp866("Предупреждение: число ");
constexpr Cp866Text lowByteMiddle = cp866(" взято как ");
constexpr Cp866Text pressAnyKey = cp866("Нажмите любую клавишу...");
constexpr Cp866Text unixAndUtf8 = cp866("Ключи --unix и --utf8 несовместимы!");
constexpr Cp866Text unixLineEnds =
    cp866("Предупреждение: строки текста кончаются LF без CR; для текстов Unix есть ключ --unix");
constexpr Cp866Text looksUtf8 =
    cp866("Предупреждение: текст похож на UTF-8; для него есть ключ --utf8 (--unix для строк с LF)");
constexpr Cp866Text notUtf8 = cp866("Предупреждение: в тексте есть байты не UTF-8; текст DOS читается без ключа");

// "-" names the standard input as argument 1, the standard output as 2.
bool namesStandardStream(ByteView name) { return name.size() == 1 && name[0] == '-'; }

ByteView hostText(const char* text) { return {reinterpret_cast<const Byte*>(text), std::strlen(text)}; }

// A number as decimal digits, for a message.
struct NumberText {
  char digits[16];
  ByteView view() const { return hostText(digits); }
};
NumberText numberText(long long value) {
  NumberText text{};
  std::snprintf(text.digits, sizeof text.digits, "%lld", value);
  return text;
}

}  // namespace

ToolFrame::ToolFrame(ProgramOptions options, platform::KeySource& keys, const char* toolName,
                     lines::LineFileSettings settings)
    : options_(options),
      keys_(keys),
      toolName_(toolName),
      settings_(settings),
      console_(keys, options.quiet),
      keyboard_(keys, console_),
      input_(settings, options.unixText ? lines::unixLines : lines::dosLines),
      output_(settings, options.unixText ? lines::unixLines : lines::dosLines) {}

ToolFrame::~ToolFrame() { std::free(outputPath_); }

std::optional<ToolFrame::Parameter> ToolFrame::parameter(int place) const {
  const int slot = place - ProgramOptions::firstParameter;
  if (slot >= 0 && slot < ProgramOptions::parameterCount && options_.parameters[slot] != nullptr)
    return Parameter{hostText(options_.parameters[slot]), true};
  if (!options_.batch() && argumentCount() >= place) return Parameter{argument(place), false};
  return std::nullopt;
}

Outcome<std::uint8_t> ToolFrame::lowByteOfParameter(std::int32_t value) {
  const auto kept = static_cast<std::uint8_t>(value & 0xFF);
  if (kept != value) {
    const NumberText given = numberText(value), taken = numberText(kept);
    TRY(console_.writeLine(lowByteBefore, given.view(), lowByteMiddle, taken.view()));
  }
  return kept;
}

Outcome<void> ToolFrame::refuse(const Cp866Text& message) {
  TRY(console_.writeLine(message));
  return Stop::told(Code::refused);
}

Outcome<void> ToolFrame::refuse(const Cp866Text& before, ByteView host, const Cp866Text& after) {
  TRY(console_.writeLine(before, host, after));
  return Stop::told(Code::refused);
}

Outcome<void> ToolFrame::showBanner(const Tool& tool) {
  const Tool::Banner banner = tool.banner();
  if (banner.clearScreen) console_.clearScreen();
  for (const Cp866Text& line : banner.lines) TRY(console_.writeInfoLine(line));
  if (banner.emptyLineAfter) TRY(console_.writeInfoLine());
  return {};
}

Outcome<void> ToolFrame::checkOptions() {
  using Refusal = ProgramOptions::Refusal;
  if (options_.action != ProgramOptions::Action::refuse) return {};
  switch (options_.refusal) {
    case Refusal::badNumber: return refuse(badNumberBefore, options_.refusedWord, badNumberAfter);
    case Refusal::noFolder: return refuse(badNumberBefore, options_.refusedWord, noFolderAfter);
    case Refusal::givenTwice: return refuse(givenTwiceBefore, options_.refusedWord, givenTwiceAfter);
    case Refusal::inPlaceAndFolder: return refuse(inPlaceAndFolder);
    case Refusal::unixAndUtf8: return refuse(unixAndUtf8);
    case Refusal::unknownOption:
    case Refusal::none: break;
  }
  return refuse(unknownOptionBefore, options_.refusedWord, unknownOptionAfter);
}

Outcome<void> ToolFrame::checkArguments(const Tool& tool) {
  // Past the arguments the tool takes, a word would be ignored while the
  // name before it is overwritten (zeltu1 *.txt): refused before any open.
  if (argumentCount() > tool.argumentsTaken()) return refuse(tooManyArguments);
  const ByteView input = argument(1), output = argument(2);
  if (argumentCount() < 1 || platform::isBlank(input)) return refuse(noNames);
  if (argumentCount() < 2 || platform::isBlank(output)) return refuse(noOutputName);
  // Two names of one file would empty the input before it is read, and
  // a run holding both ends of one pipe would wait for itself. Two dashes
  // are two streams; what they lead to is compared once both are open. A
  // dash and a name are compared before anything is read.
  if (namesStandardStream(input) && namesStandardStream(output)) return {};
  const char* inputName = options_.arguments.name(1);
  const char* outputName = options_.arguments.name(2);
  if (platform::spelledAlike(inputName, outputName) || platform::sameExistingFile(inputName, outputName))
    return refuse(sameNames);
  if (namesStandardStream(input) && platform::sameDataAsStandardStream(outputName, platform::StandardStream::input))
    return refuse(sameNames);
  if (namesStandardStream(output) && platform::sameDataAsStandardStream(inputName, platform::StandardStream::output))
    return refuse(sameNames);
  return {};
}

Outcome<void> ToolFrame::openInput(ByteView shownName, const char* name) {
  inputName_ = shownName;
  const platform::Result<void> opened =
      namesStandardStream(shownName) ? TRY(input_.openStandardInput()) : TRY(input_.open(name));
  if (opened.ok()) return {};
  TRY(console_.writeLine(notFoundBefore, shownName, notFoundAfter));
  return Stop::told(opened.failure());
}

// The first read of the text (its first line end at least, up to 64 KiB)
// tells one that the options seem not to fit: one of UTF-8 read as code
// page 866 counts each letter as two characters; one of code page 866
// read as UTF-8 counts its letters as characters of no sequence; and lines
// of a DOS text end with CR, so a text whose LFs come without CR would be
// one long line.
Outcome<void> ToolFrame::noteTextForm() {
  const lines::TextReader::FirstBytes first = TRY(input_.readFirstBytes());
  const ByteView bytes = first.bytes;
  const lines::utf8::Form form = lines::utf8::formOf(bytes.data(), bytes.data() + bytes.size(), first.more);
  if (options_.utf8Characters() && form == lines::utf8::Form::notUtf8) return console_.writeLine(notUtf8);
  if (!options_.utf8Characters() && form == lines::utf8::Form::utf8) return console_.writeLine(looksUtf8);
  // The bytes may be many: memchr looks at them in blocks.
  const auto holds = [&](Byte byte) { return !bytes.empty() && std::memchr(bytes.data(), byte, bytes.size()); };
  const bool lfWithoutCr = holds(platform::lineFeed) && !holds(platform::carriageReturn);
  if (!options_.unixText && lfWithoutCr) return console_.writeLine(unixLineEnds);
  return {};
}

bool ToolFrame::outputNamesStandardOutput() const {
  const char* name = options_.arguments.name(2);
  return namesStandardStream(argument(2)) || platform::leadsToStreamClosedAtStart(name) ||
         platform::sameDataAsStandardStream(name, platform::StandardStream::output);
}

Outcome<void> ToolFrame::createOutput() {
  outputName_ = argument(2);
  const bool standardOutput = namesStandardStream(argument(2));
  if (standardOutput) TRY(output_.useStandardOutput());
  else TRY(output_.open(options_.arguments.name(2)));
  // Whatever names, links or descriptors lead there, the output must not
  // be the input: it is compared before anything of it is emptied.
  if (output_.file().holdsSameDataAs(input_.file())) {
    output_.abandon();
    return refuse(sameNames);
  }
  stopMessageToStandardError_ = output_.file().isStandardOutput();
  if (!standardOutput) TRY(output_.truncate());
  return {};
}

Outcome<void> ToolFrame::passAndClose(Tool& tool) {
  lines::LinePass pass(input_, output_, settings_.scanBlocks, options_.utf8Characters());
  TRY(tool.editLines(pass));
  TRY(input_.close());
  return output_.close();
}

void ToolFrame::keepKeysOutOfText(int index) {
  if (namesStandardStream(argument(index)) || platform::namesStandardInput(options_.arguments.name(index)))
    keys_.refuseStandardInput();
}

Outcome<void> ToolFrame::twoNames(Tool& tool) {
  TRY(checkArguments(tool));
  // A stop before the output is open (at a question, or a failed take-over
  // of standard output) stays out of the stream that is to take the text.
  stopMessageToStandardError_ = outputNamesStandardOutput();
  keepKeysOutOfText(1);
  if (tool.parameterStepPoint() == Tool::ParameterStep::beforeInputOpen) TRY(tool.parameterStep(*this));
  TRY(openInput(argument(1), options_.arguments.name(1)));
  if (tool.parameterStepPoint() == Tool::ParameterStep::afterInputOpen) TRY(tool.parameterStep(*this));
  // The output is made before anything is read: a run that stops while
  // its first read waits leaves it empty, and a text on standard input
  // stays whole for the next reader while the questions wait.
  TRY(createOutput());
  TRY(noteTextForm());
  return passAndClose(tool);
}

Outcome<void> ToolFrame::checkBatch() {
  if (argumentCount() == 0) return refuse(noNames);
  for (int i = 1; i <= argumentCount(); ++i) {
    if (platform::isBlank(argument(i))) return refuse(noNames);
    if (namesStandardStream(argument(i))) return refuse(standardStreamInBatch);
  }
  return {};
}

// One FILE of a batch: opened and checked as in a run of two names, its
// result written to a new file that takes FILE's place, or DIR/NAME's.
Outcome<void> ToolFrame::batchFile(Tool& tool, int index) {
  const char* name = options_.arguments.name(index);
  const ByteView shown = argument(index);
  outputName_ = shown;
  if (options_.inPlace) {
    for (int before = 1; before < index; ++before) {
      const char* earlier = options_.arguments.name(before);
      if (platform::spelledAlike(earlier, name) || platform::sameExistingFile(earlier, name))
        return refuse(notFoundBefore, shown, rewrittenAfter);
    }
    // Looked at before the open, which would wait for a FIFO's writer.
    if (platform::namesSpecialFile(name))
      return refuse(notFoundBefore, shown, notRegularAfter);
  }
  TRY(openInput(shown, name));
  if (options_.inPlace) {
    // Renaming over a file would split it from its other names, or put a
    // file where a device or a pipe was.
    if (input_.file().kind() != platform::FileKind::regular) return refuse(notFoundBefore, shown, notRegularAfter);
    if (input_.file().linkCount() > 1) return refuse(hardLinksBefore, shown, hardLinksAfter);
    TRY(output_.openReplacement(name, nullptr, input_.file(), options_.keepDate));
  } else {
    // The names are compared as the host has them: on Windows a shown
    // name holds "?" for each character code page 866 lacks.
    const ByteView leaf = platform::lastComponentOf(shown);
    for (int before = 1; before < index; ++before) {
      if (platform::lastComponentsAlike(options_.arguments.name(before), name))
        return refuse(sameLeafBefore, leaf, sameLeafAfter);
    }
    const std::size_t folderLength = std::strlen(options_.outputFolder);
    char* path = static_cast<char*>(std::realloc(outputPath_, folderLength + 1 + leaf.size() + 1));
    if (path == nullptr) return Stop::at(Code::outOfMemory);
    outputPath_ = path;
    std::memcpy(path, options_.outputFolder, folderLength);
    path[folderLength] = platform::folderSeparator;
    std::memcpy(path + folderLength + 1, leaf.data(), leaf.size());
    path[folderLength + 1 + leaf.size()] = '\0';
    outputName_ = hostText(path);
    if (input_.file().wouldBeReplacedBy(name, options_.outputFolder)) return refuse(sameNames);
    TRY(output_.openReplacement(name, options_.outputFolder, input_.file(), options_.keepDate));
  }
  TRY(noteTextForm());
  return passAndClose(tool);
}

Outcome<void> ToolFrame::summary(int done, int failed) {
  const NumberText doneText = numberText(done), failedText = numberText(failed);
  return console_.writeInfoLine(summaryDone, doneText.view(), summaryFailed, failedText.view());
}

int ToolFrame::batch(Tool& tool) {
  if (const Outcome<void> checked = checkBatch(); !checked.ok()) return endFile(checked);
  // The questions come once, before the first file; standard input may
  // read any of the FILEs.
  for (int index = 1; index <= argumentCount(); ++index) keepKeysOutOfText(index);
  if (tool.parameterStepPoint() != Tool::ParameterStep::none) {
    if (const Outcome<void> asked = tool.parameterStep(*this); !asked.ok()) return endFile(asked);
  }
  int done = 0, failed = 0, status = platform::exitSuccess;
  for (int index = 1; index <= argumentCount(); ++index) {
    const Outcome<void> ended = batchFile(tool, index);
    // The progress marks of a file end their line before its stop, and
    // before the next file's messages.
    if (!platform::breakRequested()) static_cast<void>(console_.endOpenLine());
    const int fileStatus = endFile(ended);
    // The break key ends the whole batch.
    if (platform::breakRequested()) return fileStatus;
    if (fileStatus == platform::exitSuccess) {
      ++done;
    } else {
      ++failed;
      if (status == platform::exitSuccess) status = fileStatus;
    }
  }
  static_cast<void>(summary(done, failed));
  return status;
}

int ToolFrame::endFile(const Outcome<void>& ended) {
  const bool breakKey = platform::breakRequested() || (!ended.ok() && ended.failure().code == Code::breakKey);
  // An output still open keeps the full blocks handed over before the end
  // (a new file that was to replace an old one is removed); after the
  // break key a stalled pipe is not waited for.
  output_.abandon(breakKey);
  if (input_.isOpen()) static_cast<void>(input_.close());
  if (breakKey) return platform::exitStatusOf(Code::breakKey);
  const int status = endRun(ended, {stopMessageToStandardError_, toolName_, inputName_, outputName_});
  stopMessageToStandardError_ = false;
  return status;
}

RunEnding ToolFrame::run(Tool& tool) {
  Outcome<void> started = showBanner(tool);
  if (started.ok()) started = checkOptions();
  const int status = !started.ok() ? endFile(started) : options_.batch() ? batch(tool) : endFile(twoNames(tool));
  if (console_.showBreak()) return {platform::exitStatusOf(Code::breakKey), true};
  // A screen that goes with the run keeps its last message until a key.
  if (status != platform::exitSuccess && platform::screen::madeForThisRun()) {
    if (console_.writeLine(pressAnyKey).ok()) static_cast<void>(keyboard_.readKey());
  }
  return {status, false};
}

}  // namespace frame
