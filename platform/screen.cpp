// SPDX-License-Identifier: MIT
#include "platform/screen.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "platform/signals.h"

namespace platform::screen {
namespace {

int questionDescriptor = STDERR_FILENO;
// Which targets are the controlling terminal itself.
bool messagesOnTerminal = false;
bool questionsOnTerminal = false;

// Writes all bytes, waiting for room as long as it takes, but not past the
// break key. The screen never fails: what it cannot take is dropped.
void writeAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const Result<bool> writable = waitForOutput(descriptor, -1);
    if (!writable.ok() || !writable.value()) return;
    const ssize_t put = ::write(descriptor, bytes, count);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (put <= 0) return;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
}

// Writes what the descriptor takes without waiting.
void writeAtOnce(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    struct pollfd writable {descriptor, POLLOUT, 0};
    if (poll(&writable, 1, 0) != 1 || (writable.revents & POLLOUT) == 0) return;
    const ssize_t put = ::write(descriptor, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
}

int descriptorOf(Target target) { return target == Target::questions ? questionDescriptor : STDERR_FILENO; }

}  // namespace

void showQuestionsOn(const TerminalSession& terminal) {
  messagesOnTerminal = terminal.isTerminalOf(STDERR_FILENO);
  if (terminal.present() && !messagesOnTerminal) questionDescriptor = terminal.descriptor();
  questionsOnTerminal = terminal.present();
}

void show(Target target, const char* bytes, std::size_t count) { writeAll(descriptorOf(target), bytes, count); }

void showBreak(Target target) {
  const bool onTerminal = target == Target::questions ? questionsOnTerminal : messagesOnTerminal;
  if (onTerminal && breakEchoedByTerminal()) {
    writeAtOnce(descriptorOf(target), "\n", 1);
    return;
  }
  writeAtOnce(descriptorOf(target), "^C\n", 3);
}

void clear() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0 || isatty(STDERR_FILENO) != 1) return;
  writeAll(STDERR_FILENO, "\x1b[H\x1b[2J", 7);
}

bool madeForThisRun() { return false; }

}  // namespace platform::screen
