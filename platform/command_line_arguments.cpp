// SPDX-License-Identifier: MIT
// The arguments of a POSIX host are argv itself, as the shell split them.
#include "platform/command_line.h"

#include <cstring>

namespace platform {

Result<CommandLine> CommandLine::ofProgram(int argc, char** argv) {
  if (argc <= 1) return CommandLine();
  return CommandLine(const_cast<const char**>(argv + 1), argc - 1);
}

const char* const hostHelpWord = nullptr;
const char* const manualPageBefore = "man ";
const char* const manualPageAfter = "";
const char folderSeparator = '/';

bool isNameSeparator(Byte byte) { return byte == '/'; }

bool spelledAlike(const char* first, const char* second) { return std::strcmp(first, second) == 0; }

bool lastComponentsAlike(const char* first, const char* second) {
  const ByteView a = lastComponentOf(ByteView(reinterpret_cast<const Byte*>(first), std::strlen(first)));
  const ByteView b = lastComponentOf(ByteView(reinterpret_cast<const Byte*>(second), std::strlen(second)));
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace platform
