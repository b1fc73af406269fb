// SPDX-License-Identifier: MIT
// The command line as this host hands it over: the shell has split and
// unquoted it already, so word i is argument i as it stands. A word that
// is empty or holds only bytes of value 32 or less is still an argument;
// it just names nothing. The bytes are not copied: the arguments are views
// of the program's words, each ended by a NUL byte. On Windows the words
// are those of the wide command line, held in code page 866 (a character
// it lacks as "?"); each still opens by its wide form.
#pragma once

#include "platform/bytes.h"
#include "platform/expected.h"

namespace platform {

class CommandLine {
 public:
  CommandLine() = default;
  // Words picked by the caller, in this order; the array stays the
  // caller's, and may be reordered by the one who picks from it.
  CommandLine(const char** words, int count) : words_(words), count_(count) {}

  // The words after the program's name.
  static Result<CommandLine> ofProgram(int argc, char** argv);

  int count() const { return count_; }
  // Argument i, counted from 1; empty when there are fewer.
  ByteView argument(int index) const;
  // The same argument as a host name for open(2).
  const char* name(int index) const;
  // The words themselves, for a caller that picks from them.
  const char** words() const { return words_; }

 private:
  const char** words_ = nullptr;
  int count_ = 0;
};

// True when the text holds no byte above 32: a blank argument names nothing.
bool isBlank(ByteView text);

// The last component of a name, without the separators after it: after
// the last "/" on POSIX hosts; after the last "/", "\\" or a drive's ":" on
// Windows.
ByteView lastComponentOf(ByteView name);
// The separator that joins a folder and a name, and whether a byte
// separates the components of a name.
extern const char folderSeparator;
bool isNameSeparator(Byte byte);

// The host's own way to ask a program for help besides --help and -h:
// "/?" on Windows; none (nullptr) on POSIX hosts, where it is a name.
extern const char* const hostHelpWord;

// How the host's user reads a tool's manual page, around the tool's name:
// "man zeltu1" on POSIX hosts; on Windows the page's text that comes with
// the programs, "zeltu1.1.txt".
extern const char* const manualPageBefore;
extern const char* const manualPageAfter;

// True when two names are spelt as one name, as the host compares names:
// byte for byte on POSIX hosts; on Windows by their wide forms, in full
// Unicode with letter case folded, as its file systems compare them.
bool spelledAlike(const char* first, const char* second);
// True when the last components of two names are one name in a folder:
// byte for byte on POSIX hosts; on Windows as spelledAlike compares them,
// without the dots and spaces that end a name there.
bool lastComponentsAlike(const char* first, const char* second);

}  // namespace platform
