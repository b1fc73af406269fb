// SPDX-License-Identifier: MIT
// The arguments of a Windows program: its wide command line, split by the
// rules every program there follows (CommandLineToArgvW). The C library's
// argv would be in the ANSI code page and lose what it lacks. Each
// argument is kept twice: in code page 866, which the tools compare and
// show, and as given, which opens the file it names. Both stay for the
// whole run, in memory of the host layer's own.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/command_line.h"
#include "platform/cp866.h"
#include "platform/windows/handles.h"

namespace platform {
namespace {

struct Split {
  wchar_t** given = nullptr;     // as CommandLineToArgvW made them; the program's name first
  const char** shown = nullptr;  // in code page 866, in the same order; a name is known by its address here
  const char** words = nullptr;  // the words after the name, handed out to be reordered
  int count = 0;                 // of given and shown
};

Split split;

char inCodePage866(wchar_t unit) {
  const int byte = cp866::fromCodePoint(static_cast<char32_t>(unit));
  return byte > 0 ? static_cast<char>(byte) : '?';
}

// Splits the command line once; a failure leaves nothing behind, so that
// a later call tries again.
Result<void> splitCommandLine() {
  if (split.given != nullptr) return {};
  int count = 0;
  wchar_t** given = CommandLineToArgvW(GetCommandLineW(), &count);
  if (given == nullptr) return Code::outOfMemory;  // it fails for want of memory only
  // One block: the two arrays of words, then the texts one after another
  // (and a byte more, so that the block is never empty).
  std::size_t textBytes = 0;
  for (int i = 0; i < count; ++i) textBytes += std::wcslen(given[i]) + 1;
  const auto slots = static_cast<std::size_t>(count);
  void* block = std::malloc(2 * slots * sizeof(const char*) + textBytes + 1);
  if (block == nullptr) {
    LocalFree(given);
    return Code::outOfMemory;
  }
  auto** shown = static_cast<const char**>(block);
  char* text = reinterpret_cast<char*>(shown + 2 * slots);
  for (int i = 0; i < count; ++i) {
    shown[i] = text;
    for (const wchar_t* unit = given[i]; *unit != L'\0'; ++unit) *text++ = inCodePage866(*unit);
    *text++ = '\0';
  }
  split = {given, shown, shown + slots, count};
  return {};
}

}  // namespace

// The words come from the wide command line, not from argv. Each call hands
// them out afresh, in their order.
Result<CommandLine> CommandLine::ofProgram(int, char**) {
  TRY(splitCommandLine());
  if (split.count <= 1) return CommandLine();
  for (int i = 1; i < split.count; ++i) split.words[i - 1] = split.shown[i];
  return CommandLine(split.words, split.count - 1);
}

namespace windows {

WideName::WideName(const char* name) {
  for (int i = 0; i < split.count; ++i) {
    if (split.shown[i] == name) {
      text_ = split.given[i];
      return;
    }
  }
  convert(name, std::strlen(name));
}

WideName::WideName(const char* name, std::size_t length) { convert(name, length); }

WideName::~WideName() { std::free(owned_); }

void WideName::convert(const char* name, std::size_t length) {
  owned_ = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
  if (owned_ == nullptr) return;
  for (std::size_t i = 0; i < length; ++i)
    owned_[i] = static_cast<wchar_t>(cp866::toCodePoint(static_cast<std::uint8_t>(name[i])));
  owned_[length] = L'\0';
  text_ = owned_;
}

}  // namespace windows
}  // namespace platform
