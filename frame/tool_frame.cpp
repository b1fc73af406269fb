// SPDX-License-Identifier: MIT
#include "frame/tool_frame.h"

#include <new>

#include "frame/io_status.h"
#include "frame/line_operations.h"
#include "platform/error_codes.h"
#include "platform/host_file.h"

namespace frame {
namespace {

constexpr Cp866Text noNames = cp866("Не заданы имена файлов!");
constexpr Cp866Text noOutputName = cp866("Не задано имя преобразованного файла!");
constexpr Cp866Text sameNames = cp866("Имена файлов не должны совпадать!");
constexpr Cp866Text notFoundBefore = cp866("Файл ");
constexpr Cp866Text notFoundAfter = cp866(" не найден!");
constexpr Cp866Text unknownOptionBefore = cp866("Неизвестный ключ ");
constexpr Cp866Text unknownOptionAfter = cp866("!");
constexpr Cp866Text tooManyArguments = cp866("Слишком много параметров!");
constexpr Cp866Text unixLineEnds =
    cp866("Предупреждение: строки текста кончаются LF без CR; для текстов Unix есть ключ --unix");

// "-" names the standard input as argument 1, the standard output as 2.
bool namesStandardStream(ByteView name) { return name.size() == 1 && name[0] == '-'; }

}  // namespace

ToolFrame::ToolFrame(ProgramOptions options, platform::KeySource& keys, LineFileSettings settings)
    : options_(options),
      keys_(keys),
      settings_(settings),
      console_(keys, options.quiet),
      keyboard_(keys, console_),
      breakCheck_(console_),
      input_(settings, options.unixText ? LineEnds::unix : LineEnds::dos),
      output_(settings, options.unixText ? LineEnds::unix : LineEnds::dos) {
  input_.actOnBreakThrough(breakCheck_);
  output_.actOnBreakThrough(breakCheck_);
}

void ToolFrame::refuse(const Cp866Text& message) {
  console_.writeLine(message);
  terminate(exitStatus::refused);
}

void ToolFrame::showBanner(const Tool& tool) {
  const Tool::Banner banner = tool.banner();
  if (banner.clearScreen) console_.clearScreen();
  for (const Cp866Text& line : banner.lines) console_.writeInfoLine(line);
  if (banner.emptyLineAfter) console_.writeInfoLine();
}

void ToolFrame::checkArguments(const Tool& tool) {
  if (options_.action == ProgramOptions::Action::refuse) {
    console_.writeLine(unknownOptionBefore, options_.unknownOption, unknownOptionAfter);
    terminate(exitStatus::refused);
  }
  // Past the arguments the tool takes, a word would be ignored while the
  // name before it is overwritten (zeltu1 *.txt): refused before any open.
  if (argumentCount() > tool.argumentsTaken()) refuse(tooManyArguments);
  const ByteView input = argument(1), output = argument(2);
  if (argumentCount() < 1 || platform::isBlank(input)) refuse(noNames);
  if (argumentCount() < 2 || platform::isBlank(output)) refuse(noOutputName);
  // Two names of one file would empty the input before it is read. Two
  // dashes are two streams; what they lead to is compared once both are
  // open.
  if (namesStandardStream(input) && namesStandardStream(output)) return;
  if (equals(input, output) || platform::sameExistingFile(options_.arguments.name(1), options_.arguments.name(2)))
    refuse(sameNames);
}

void ToolFrame::openInput() {
  if (namesStandardStream(argument(1))) input_.openStandardInput();
  else input_.open(options_.arguments.name(1));
  if (const StatusCode code = ioResult(); code != 0) {
    console_.writeLine(notFoundBefore, argument(1), notFoundAfter);
    terminate(code);
  }
}

// Lines of a DOS text end with CR: a first read that finds LFs and no CR
// is most likely a Unix text, which the DOS rules take as one long line.
void ToolFrame::warnOfUnixLineEnds() {
  if (options_.unixText) return;
  input_.atEnd();  // the first read
  checkIo();
  if (input_.readBytesHaveLfWithoutCr()) console_.writeLine(unixLineEnds);
}

void ToolFrame::createOutput() {
  const bool standardOutput = namesStandardStream(argument(2));
  // A failed take-over of standard output is told on standard error.
  stopMessageToStandardError_ = standardOutput;
  if (standardOutput) output_.openStandardOutput();
  else output_.open(options_.arguments.name(2));
  checkIo();
  // Whatever names, links or descriptors lead there, the output must not
  // be the input: it is compared before anything of it is emptied.
  if (output_.file().holdsSameDataAs(input_.file())) {
    output_.close();
    ioResult();
    refuse(sameNames);
  }
  stopMessageToStandardError_ = output_.file().isStandardOutput();
  if (!standardOutput) output_.empty();
  checkIo();
}

void ToolFrame::mainSequence(Tool& tool) {
  showBanner(tool);
  checkArguments(tool);
  // The text on standard input leaves no keyboard there.
  const bool textOnStandardInput =
      namesStandardStream(argument(1)) || platform::namesStandardInput(options_.arguments.name(1));
  if (textOnStandardInput) keys_.refuseStandardInput();
  if (tool.parameterStepPoint() == Tool::ParameterStep::beforeInputOpen) tool.parameterStep(*this);
  openInput();
  // The warning comes ahead of the questions, but a text on standard input
  // is read only once they are answered: a run that stops at one leaves
  // that stream whole for the next reader.
  if (!textOnStandardInput) warnOfUnixLineEnds();
  if (tool.parameterStepPoint() == Tool::ParameterStep::afterInputOpen) tool.parameterStep(*this);
  createOutput();
  if (textOnStandardInput) warnOfUnixLineEnds();

  LinePass pass(input_, output_, settings_.scanBlocks);
  tool.editLines(pass);

  input_.close();
  checkIo();
  output_.close();
  checkIo();
  terminate(exitStatus::success);
}

int ToolFrame::run(Tool& tool) {
  RunEnd end{};
  try {
    mainSequence(tool);
  } catch (const RunEnd& ended) {
    end = ended;
  } catch (const std::bad_alloc&) {
    end = stopEnd(platform::code::outOfMemory);
  }
  // An output still open keeps the full blocks handed over before the end.
  const bool breakKey = end.status == exitStatus::breakKey && !end.stopMessage;
  output_.abandon(breakKey || platform::breakRequested());
  if (console_.close()) return exitStatus::breakKey;
  return finish(end, stopMessageToStandardError_);
}

int finish(const RunEnd& end, bool stopMessageToStandardError) {
  if (end.stopMessage) {
    const StopMessage message = stopMessage(end.code, end.place);
    if (stopMessageToStandardError) platform::writeStandardError(message.text, message.length);
    else platform::writeStandardOutput(message.text, message.length);
  }
  return end.status & 0xFF;
}

}  // namespace frame
