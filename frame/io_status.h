// SPDX-License-Identifier: MIT
// The one status of the program's input and output, and the two ways a
// run ends. A failing operation stores its code; while a code is pending
// every read and write does nothing; only ioResult clears it. checkIo after
// an operation ends the run with the stop message at the first failure.
#pragma once

#include <cstdint>

namespace frame {

using StatusCode = std::uint16_t;

namespace detail {
extern StatusCode ioStatus;
}

inline bool statusPending() { return detail::ioStatus != 0; }
inline void storeStatus(StatusCode code) { detail::ioStatus = code; }
StatusCode ioResult();

// The place in the source of a check: by default that of the call.
struct CheckSite {
  constexpr CheckSite(const char* sourceFile = __builtin_FILE(), unsigned sourceLine = __builtin_LINE())
      : file(sourceFile), line(sourceLine) {}
  const char* file;
  unsigned line;
};

// Where a check stands in the program: each check site gives its own fixed
// pair, shown in the stop message as XXXX:XXXX.
struct ErrorPlace {
  std::uint16_t segment;
  std::uint16_t offset;
  static ErrorPlace of(CheckSite site);
};

// The end of a run, carried to the frame's main sequence, which shows the
// stop message (if any) and gives the exit status.
struct RunEnd {
  int status;
  bool stopMessage;
  StatusCode code;
  ErrorPlace place;
};

// The end of a stop with the code's message, at the site.
RunEnd stopEnd(StatusCode code, CheckSite site = {});
[[noreturn]] void errorStop(StatusCode code, CheckSite site = {});
[[noreturn]] void terminate(int status);

inline void checkIo(CheckSite site = {}) {
  if (detail::ioStatus != 0) [[unlikely]]
    errorStop(detail::ioStatus, site);
}

// "Runtime error 005 at 1A2B:0030." followed by CR LF.
struct StopMessage {
  char text[40];
  std::size_t length;
};
StopMessage stopMessage(StatusCode code, ErrorPlace place);

}  // namespace frame
