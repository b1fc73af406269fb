// SPDX-License-Identifier: MIT
// Starts a program with a Windows pipe of CreatePipe as its standard input,
// writes a file's bytes into the pipe, closes its end and waits; its exit
// status is the program's. A pipe like this one ends, for its reader, with
// ERROR_BROKEN_PIPE once the writer has gone.
//   pipe_feeder FILE PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One argument as the program's command line spells it.
std::wstring quoted(const wchar_t* argument) {
  std::wstring spelt = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t* c = argument; *c != L'\0'; ++c) {
    if (*c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    spelt.append(*c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    spelt.push_back(*c);
  }
  spelt.append(2 * backslashes, L'\\');
  spelt.push_back(L'"');
  return spelt;
}

int fail(const char* what) {
  std::fprintf(stderr, "pipe_feeder: %s failed (%lu)\n", what, GetLastError());
  return 120;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pipe_feeder FILE PROGRAM [ARGUMENTS...]\n");
    return 121;
  }
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail("opening the file");

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return fail("CreatePipe");
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);  // the program holds no writer

  std::wstring commandLine = quoted(argv[2]);
  for (int i = 3; i < argc; ++i) commandLine += L" " + quoted(argv[i]);
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
    return fail("CreateProcessW");
  CloseHandle(readEnd);

  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) {
    DWORD put = 0;
    if (!WriteFile(writeEnd, block, got, &put, nullptr) || put != got) break;  // the reader went away
  }
  CloseHandle(file);
  CloseHandle(writeEnd);

  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<int>(status);
}
