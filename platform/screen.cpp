// SPDX-License-Identifier: MIT
#include "platform/screen.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform::screen {
namespace {

int questionDescriptor = STDERR_FILENO;

void writeAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(descriptor, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the screen never fails: what it cannot take is dropped
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
}

}  // namespace

void showQuestionsOn(const TerminalSession& terminal) {
  if (terminal.present() && !terminal.isTerminalOf(STDERR_FILENO)) questionDescriptor = terminal.descriptor();
}

void show(Target target, const char* bytes, std::size_t count) {
  writeAll(target == Target::questions ? questionDescriptor : STDERR_FILENO, bytes, count);
}

void clear() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0 || isatty(STDERR_FILENO) != 1) return;
  writeAll(STDERR_FILENO, "\x1b[H\x1b[2J", 7);
}

}  // namespace platform::screen
