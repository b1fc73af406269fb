// SPDX-License-Identifier: MIT
// The codes a run can end with, in one table. A failed operation reports
// one of them: its stop message and the exit status carry it. Below 100
// they are the host's failures, numbered as DOS numbered its errors; 101
// to 106 are the line files' and the keyboard's own; from 150 on, the
// failures of a device. Refused, the break key and the exit status of a
// run that succeeded are ends of a run too, and stand here beside them.
#pragma once

#include <cstdint>

namespace platform {

enum class Code : std::uint16_t {
  refused = 1,            // the command line asked for what cannot be done
  fileNotFound = 2,
  pathNotFound = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  invalidHandle = 6,
  outOfMemory = 8,
  generalFailure = 31,    // any failure of the host not named here
  diskFull = 101,         // fewer bytes written than asked
  notOpen = 103,          // a close of a file that is not open
  notOpenForReading = 104,
  notOpenForWriting = 105,
  notANumber = 106,       // typed at a number prompt
  writeProtected = 150,   // the first of the device failures
  notReady = 152,
  writeFault = 160,
  readFault = 161,
  keyboardEnded = 162,    // the keyboard can give no more keys
  breakKey = 255,         // the break key ended the run
};

// The failures of a device: 150 and its number, of which five bits count.
constexpr Code deviceFailure(unsigned number) {
  return static_cast<Code>(static_cast<unsigned>(Code::writeProtected) + (number & 31u));
}

// The exit status of a run that ended well, and of one that ended with a
// code: its low 8 bits.
inline constexpr int exitSuccess = 0;
constexpr int exitStatusOf(Code code) { return static_cast<int>(code) & 0xFF; }
// A run ended by a signal, as a shell reports it.
constexpr int exitStatusOfSignal(int number) { return 128 + number; }

}  // namespace platform
