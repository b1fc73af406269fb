// SPDX-License-Identifier: MIT
// Runs the fuzz target's tool in the real frame; linked into the targets
// that bring a tool along.
#include <string>
#include <vector>

#include "frame/options.h"
#include "frame/tool_frame.h"
#include "fuzz_support.h"
#include "platform/keyboard.h"

namespace fuzz {
namespace {

// No key is ever asked for: the settings come on the command line.
class NoKeys final : public platform::KeySource {
 public:
  platform::KeyEvent next() override { return {platform::KeyEvent::Kind::ended, 0}; }
  void discardWaiting() override {}
};

int runTool(const std::vector<std::string>& words, frame::LineFileSettings settings) {
  std::vector<const char*> argv = {"tool"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  NoKeys keys;
  frame::Tool& tool = frame::programTool();
  frame::ToolFrame frame(
      frame::parseOptions(platform::CommandLine(static_cast<int>(argv.size()), argv.data()), tool.argumentsTaken()),
      keys, settings);
  return frame.run(tool);
}

}  // namespace

void expectToolGives(const RunOptions& options, const std::uint8_t* text, std::size_t size,
                     const std::vector<std::string>& settings, const std::vector<std::string>& model) {
  const std::string expected = joinLines(model, options.unixText);
  for (const bool scanBlocks : {true, false}) {
    // Quiet: the banner is not what is fuzzed, and its writes would take
    // more time than the text.
    std::vector<std::string> words = {"-q"};
    if (options.unixText) words.push_back("--unix");
    const std::string input = provideInput(text, size, options.asPipe);
    words.push_back(input);
    words.push_back(outputName());
    words.insert(words.end(), settings.begin(), settings.end());
    frame::LineFileSettings runSettings = options.settings;
    runSettings.scanBlocks = scanBlocks;
    const int status = runTool(words, runSettings);
    releaseInput();
    if (status != 0) __builtin_trap();
    expectEqual(readOutput(), expected);
  }
}

}  // namespace fuzz
