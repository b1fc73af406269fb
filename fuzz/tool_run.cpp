// SPDX-License-Identifier: MIT
// Runs the fuzz target's tool in the real frame; linked into the targets
// that bring a tool along.
#include <cstdint>
#include <string>
#include <vector>

#include "frame/options.h"
#include "frame/tool_frame.h"
#include "fuzz_support.h"
#include "platform/command_line.h"
#include "platform/keyboard.h"

namespace fuzz {
namespace {

// No key is ever asked for: the settings come on the command line. A
// question would find the keyboard ended, and the run would fail.
class NoKeys final : public platform::KeySource {
 public:
  platform::Result<platform::Key> next() override { return platform::Code::keyboardEnded; }
  void discardWaiting() override {}
};

int runTool(const std::vector<std::string>& words, lines::LineFileSettings settings) {
  // The words after the program's name; the options' parse reorders them
  // in place, and the frame keeps views of them for the whole run.
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  NoKeys keys;
  frame::Tool& tool = frame::programTool();
  frame::ToolFrame frame(
      frame::parseOptions(platform::CommandLine(arguments.data(), static_cast<int>(arguments.size())),
                          tool.argumentsTaken(), tool.parameterOptions()),
      keys, tool.name(), settings);
  const frame::RunEnding ending = frame.run(tool);
  // No break key comes in a fuzz run.
  if (ending.byBreak) __builtin_trap();
  return ending.status;
}

}  // namespace

void expectToolGives(const RunOptions& options, const std::string& text, const std::vector<std::string>& settings,
                     const std::vector<std::string>& model) {
  const std::string expected = modelOutput(text, options.form, model);
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (const bool scanBlocks : {true, false}) {
    // Quiet: the banner is not what is fuzzed, and its writes would take
    // more time than the text.
    std::vector<std::string> words = {"-q"};
    if (options.form == TextForm::unix) words.push_back(options.shortOption ? "-u" : "--unix");
    if (options.form == TextForm::utf8) words.push_back(options.shortOption ? "-8" : "--utf8");
    const std::string input = provideInput(bytes, text.size(), options.asPipe);
    // A number written as -8 is no option after the two dashes.
    words.push_back("--");
    words.push_back(input);
    words.push_back(outputName());
    words.insert(words.end(), settings.begin(), settings.end());
    lines::LineFileSettings runSettings = options.settings;
    runSettings.scanBlocks = scanBlocks;
    const int status = runTool(words, runSettings);
    releaseInput();
    if (status != 0) __builtin_trap();
    expectEqual(readOutput(), expected);
  }
}

}  // namespace fuzz
