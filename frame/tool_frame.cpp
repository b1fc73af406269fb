#include "frame/tool_frame.h"

#include <string>

#include "frame/io_status.h"
#include "frame/line_operations.h"
#include "platform/host_file.h"

namespace frame {
namespace {

constexpr Cp866Text noNames = cp866("Не заданы имена файлов!");
constexpr Cp866Text noOutputName = cp866("Не задано имя преобразованного файла!");
constexpr Cp866Text sameNames = cp866("Имена файлов не должны совпадать!");
constexpr Cp866Text notFoundBefore = cp866("Файл ");
constexpr Cp866Text notFoundAfter = cp866(" не найден!");

std::string hostName(ByteView name) { return std::string(name.begin(), name.end()); }

}  // namespace

ToolFrame::ToolFrame(platform::CommandLine commandLine, platform::KeySource& keys, BufferSizes sizes)
    : commandLine_(std::move(commandLine)), console_(keys), keyboard_(keys, console_), input_(sizes), output_(sizes) {}

void ToolFrame::checkArguments() {
  const Cp866Text* refusal = nullptr;
  if (argumentCount() == 0) {
    refusal = &noNames;
  } else if (argumentCount() == 1) {
    refusal = &noOutputName;
  } else if (equals(argument(1), argument(2)) ||
             platform::sameExistingFile(hostName(argument(1)), hostName(argument(2)))) {
    // Two names of one file would empty the input before it is read.
    refusal = &sameNames;
  }
  if (refusal == nullptr) return;
  console_.writeLine(*refusal);
  terminate(exitStatus::refused);
}

void ToolFrame::openInput() {
  input_.open(argument(1));
  if (const StatusCode code = ioResult(); code != 0) {
    console_.write(notFoundBefore);
    console_.writeHostText(argument(1));
    console_.write(notFoundAfter);
    console_.writeLine();
    terminate(code);
  }
}

void ToolFrame::mainSequence(Tool& tool) {
  const Tool::Banner banner = tool.banner();
  if (banner.clearScreen) console_.clearScreen();
  for (const Cp866Text& line : banner.lines) console_.writeLine(line);
  if (banner.emptyLineAfter) console_.writeLine();

  checkArguments();
  if (tool.parameterStepPoint() == Tool::ParameterStep::beforeInputOpen) tool.parameterStep(*this);
  openInput();
  if (tool.parameterStepPoint() == Tool::ParameterStep::afterInputOpen) tool.parameterStep(*this);
  output_.create(argument(2));
  checkIo();

  for (;;) {
    const bool ended = input_.atEnd();
    checkIo();
    if (ended) break;
    input_.readLine(line_);
    checkIo();
    tool.lineStep(*this, line_, input_, output_);
  }

  line_.clear();  // the loop is done with the line: nothing of it need be kept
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
  }
  // An output still open keeps the full blocks handed over before the end.
  output_.abandon();
  if (console_.close()) return exitStatus::breakKey;
  if (end.stopMessage) {
    const StopMessage message = stopMessage(end.code, end.place);
    platform::writeStandardOutput(message.text, message.length);
  }
  return end.status & 0xFF;
}

}  // namespace frame
