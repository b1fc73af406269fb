// SPDX-License-Identifier: MIT
// The command line as this host hands it over: the shell has split and
// unquoted it already, so argv element i is argument i as it stands. An
// element that is empty or holds only bytes of value 32 or less is still an
// argument; it just names nothing. The bytes are not copied: the arguments
// are views of argv, whose elements end with a NUL byte. On Windows the
// arguments are those of the wide command line, held in code page 866 (a
// character it lacks as "?"); each still opens by its wide form.
#pragma once

#include <utility>
#include <vector>

#include "platform/bytes.h"

namespace platform {

class CommandLine {
 public:
  CommandLine() = default;
  // The arguments after the program's name.
  CommandLine(int argc, const char* const* argv);
  // Arguments picked from argv, in this order.
  explicit CommandLine(std::vector<const char*> elements) : elements_(std::move(elements)) {}

  int count() const { return static_cast<int>(elements_.size()); }
  // Argument i, counted from 1; empty when there are fewer.
  ByteView argument(int index) const;
  // The same argument as a host name for open(2).
  const char* name(int index) const;

 private:
  std::vector<const char*> elements_;
};

// True when the text holds no byte above 32: a blank argument names nothing.
bool isBlank(ByteView text);

}  // namespace platform
