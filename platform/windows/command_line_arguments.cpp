// SPDX-License-Identifier: MIT
// The arguments of a Windows program: its wide command line, split by the
// rules every program there follows (CommandLineToArgvW). The C library's
// argv would be in the ANSI code page and lose what it lacks. Each
// argument is kept twice: in code page 866, which the tools compare and
// show, and as given, which opens the file it names.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/cp866.h"
#include "platform/windows/handles.h"

namespace platform {
namespace {

struct Arguments {
  std::vector<std::wstring> given;
  std::vector<std::string> shown;
  std::vector<const char*> elements;  // of shown, in order; the program's name first
};

std::string inCodePage866(const std::wstring& wide) {
  std::string text;
  text.reserve(wide.size());
  for (const wchar_t unit : wide) {
    const int byte = cp866::fromCodePoint(static_cast<char32_t>(unit));
    text += byte > 0 ? static_cast<char>(byte) : '?';
  }
  return text;
}

const Arguments& arguments() {
  static const Arguments split = [] {
    Arguments made;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i) made.given.emplace_back(wide[i]);
    if (wide != nullptr) LocalFree(wide);
    for (const std::wstring& argument : made.given) made.shown.push_back(inCodePage866(argument));
    for (const std::string& argument : made.shown) made.elements.push_back(argument.c_str());
    return made;
  }();
  return split;
}

}  // namespace

CommandLine::CommandLine(int, const char* const*) {
  const std::vector<const char*>& all = arguments().elements;
  if (all.size() > 1) elements_.assign(all.begin() + 1, all.end());
}

namespace windows {

std::wstring wideName(const char* name) {
  const Arguments& split = arguments();
  for (std::size_t i = 0; i < split.elements.size(); ++i)
    if (split.elements[i] == name) return split.given[i];
  std::wstring wide;
  for (; *name != '\0'; ++name) wide += static_cast<wchar_t>(cp866::toCodePoint(static_cast<std::uint8_t>(*name)));
  return wide;
}

}  // namespace windows
}  // namespace platform
