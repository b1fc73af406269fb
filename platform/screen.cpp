#include "platform/screen.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "platform/cp866.h"

namespace platform::screen {
namespace {

void writeAll(const void* bytes, std::size_t count) {
  auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t put = ::write(STDERR_FILENO, next, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the screen never fails: what it cannot take is dropped
    next += put;
    count -= static_cast<std::size_t>(put);
  }
}

bool localeIsCp866() {
  static const bool cp866 = [] {
    std::setlocale(LC_CTYPE, "");
    const char* set = nl_langinfo(CODESET);
    return std::strcmp(set, "CP866") == 0 || std::strcmp(set, "IBM866") == 0;
  }();
  return cp866;
}

}  // namespace

void writeCp866(ByteView text) {
  if (localeIsCp866()) {
    writeAll(text.data(), text.size());
    return;
  }
  char utf8[3 * 256];
  std::size_t done = 0;
  while (done < text.size()) {
    char* end = utf8;
    for (std::size_t i = 0; i < 256 && done < text.size(); ++i) end = cp866::appendUtf8(end, text[done++]);
    writeAll(utf8, static_cast<std::size_t>(end - utf8));
  }
}

void writeHost(ByteView text) { writeAll(text.data(), text.size()); }

bool isTerminal() { return isatty(STDERR_FILENO) == 1; }

void clear() {
  if (isTerminal()) writeAll("\x1b[H\x1b[2J", 7);
}

}  // namespace platform::screen
