// Runs the fuzz target's tool in the real frame; linked into the targets
// that bring a tool along.
#include <string>
#include <vector>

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

}  // namespace

int runTool(const std::string& input, const std::vector<std::string>& settings, frame::BufferSizes sizes) {
  std::vector<std::string> words = {"tool", input, outputName()};
  words.insert(words.end(), settings.begin(), settings.end());
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  NoKeys keys;
  frame::ToolFrame frame(platform::CommandLine(static_cast<int>(argv.size()), argv.data()), keys, sizes);
  const int status = frame.run(frame::programTool());
  releaseInput();
  return status;
}

}  // namespace fuzz
