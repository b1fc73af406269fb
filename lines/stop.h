// SPDX-License-Identifier: MIT
// How a run ends before its normal end: as one value, a Stop, that every
// operation which can end it gives back (an Outcome) and its caller passes
// on. A failed operation is checked at a site of the program, which the
// stop message shows; a refusal, the not-found message and the break key
// end the run without one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/codes.h"
#include "platform/expected.h"

namespace lines {

using platform::Code;

// The place in the source of a check: by default that of the call.
struct CheckSite {
  constexpr CheckSite(const char* sourceFile = __builtin_FILE(), unsigned sourceLine = __builtin_LINE())
      : file(sourceFile), line(sourceLine) {}
  const char* file;
  unsigned line;
};

// Where a check stands in the program, as the stop message shows it
// (XXXX:XXXX): each check site gives its own fixed pair.
struct ErrorPlace {
  std::uint16_t segment;
  std::uint16_t offset;
  static ErrorPlace of(CheckSite site);
};

// The file a stop is about, which the line after the stop message names.
enum class StopFile : std::uint8_t { none, input, output };

// Stop{} is no stop: an Outcome of no value is its stop alone.
struct Stop {
  Code code{};
  StopFile file = StopFile::none;
  std::optional<ErrorPlace> place;  // shown by the stop message

  // The same stop, about the file.
  constexpr Stop about(StopFile which) const {
    Stop stop = *this;
    stop.file = which;
    return stop;
  }

  // A failed operation, checked at the site. The break key, which the
  // host reports as a failure of the wait it left, shows no place.
  static Stop at(Code code, CheckSite site = {}) {
    if (code == Code::breakKey) return breakKey();
    return {code, StopFile::none, ErrorPlace::of(site)};
  }
  // An end that the run has told in words of its own, or has no words.
  static constexpr Stop told(Code code) { return {code, StopFile::none, std::nullopt}; }
  static constexpr Stop breakKey() { return {Code::breakKey, StopFile::none, std::nullopt}; }
};

constexpr bool isFailure(const Stop& stop) { return stop.code != Code{}; }

template <class T = void>
using Outcome = platform::Expected<T, Stop>;

// A host operation's result checked at the site: its failure stops the run
// (about the file the operation was on).
template <class T>
Outcome<T> check(const platform::Result<T>& result, CheckSite site = {}, StopFile file = StopFile::none) {
  if (!result.ok()) return Stop::at(result.failure(), site).about(file);
  if constexpr (std::is_void_v<T>) return {};
  else return result.value();
}

}  // namespace lines
