// The command line as this host hands it over: the shell has split and
// unquoted it already, so each argv element is one argument as it stands.
// An element made only of bytes of value 32 or less is no argument.
#pragma once

#include <vector>

#include "platform/bytes.h"

namespace platform {

class CommandLine {
 public:
  CommandLine() = default;
  CommandLine(int argc, const char* const* argv);

  int count() const { return static_cast<int>(arguments_.size()); }
  // Argument i, counted from 1; empty when there are fewer.
  ByteView argument(int index) const;

 private:
  std::vector<ByteView> arguments_;
};

}  // namespace platform
