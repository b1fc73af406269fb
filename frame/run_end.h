// SPDX-License-Identifier: MIT
// The end of a run, or of one file's run in a batch: a stop that has a
// place shows its stop message, on standard output or, when that is no
// place for it, on standard error, and a stop of a file operation a line
// after it that names the file and the cause; the exit status is the
// stop's code.
#pragma once

#include <cstddef>

#include "lines/stop.h"
#include "platform/bytes.h"

namespace frame {

// "Runtime error 005 at 1A2B:0030." and CR LF.
struct StopMessage {
  char text[40];
  std::size_t length;
};
StopMessage stopMessage(platform::Code code, lines::ErrorPlace place);

// Where a stop is told, and the names of the files it may be about.
struct StopReport {
  bool toStandardError = false;
  const char* tool = "";
  platform::ByteView input;
  platform::ByteView output;
};

// Shows the stop's message, if it has one; gives the exit status.
int endRun(const lines::Outcome<void>& outcome, const StopReport& report);

}  // namespace frame
