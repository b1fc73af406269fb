// SPDX-License-Identifier: MIT
#include "lines/stop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "frame/run_end.h"
#include "platform/codes.h"
#include "platform/expected.h"
#include "scratch.h"

namespace {

using lines::CheckSite;
using lines::ErrorPlace;
using lines::Outcome;
using lines::Stop;
using platform::Code;
using platform::Result;

std::string messageOf(Code code, ErrorPlace place) {
  const frame::StopMessage message = frame::stopMessage(code, place);
  return {message.text, message.length};
}

void expectPlaceOf(const Stop& stop, CheckSite site) {
  ASSERT_TRUE(stop.place.has_value());
  const ErrorPlace expected = ErrorPlace::of(site);
  EXPECT_EQ(stop.place->segment, expected.segment);
  EXPECT_EQ(stop.place->offset, expected.offset);
}

TEST(StopMessage, ShowsThreeDigitsAndThePlace) {
  EXPECT_EQ(messageOf(Code::accessDenied, {0x1A2B, 0x30}), "Runtime error 005 at 1A2B:0030.\r\n");
  EXPECT_EQ(messageOf(Code::notReady, {0, 0xFFFF}), "Runtime error 152 at 0000:FFFF.\r\n");
  EXPECT_EQ(messageOf(Code::diskFull, {0xABCD, 0x0001}), "Runtime error 101 at ABCD:0001.\r\n");
  EXPECT_EQ(messageOf(static_cast<Code>(256 + 8), {1, 2}), "Runtime error 008 at 0001:0002.\r\n");
}

TEST(ExitStatus, IsTheLow8BitsOfTheCode) {
  const struct {
    Code code;
    int status;
  } cases[] = {
      {Code::refused, 1},         {Code::fileNotFound, 2},   {Code::diskFull, 101},
      {Code::keyboardEnded, 162}, {Code::breakKey, 255},     {static_cast<Code>(256 + 5), 5},
      {static_cast<Code>(0x1FF), 255}, {static_cast<Code>(0xFFFF), 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(platform::exitStatusOf(c.code), c.status);
  }
}

TEST(DeviceFailure, Is150AndFiveBitsOfItsNumber) {
  const struct {
    unsigned number;
    int code;
  } cases[] = {{0, 150}, {2, 152}, {10, 160}, {11, 161}, {31, 181}, {32, 150}, {34, 152}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(static_cast<int>(platform::deviceFailure(c.number)), c.code);
  }
}

TEST(Stop, AFailureCheckedAtASiteShowsItsPlace) {
  const CheckSite site("tool.cpp", 7);
  const Stop stop = Stop::at(Code::accessDenied, site);
  EXPECT_EQ(stop.code, Code::accessDenied);
  expectPlaceOf(stop, site);
}

TEST(Stop, TheBreakKeyAndAToldEndShowNoPlace) {
  const CheckSite site("tool.cpp", 7);
  const struct {
    const char* name;
    Stop stop;
    Code code;
  } cases[] = {
      {"the break key's failure at a site", Stop::at(Code::breakKey, site), Code::breakKey},
      {"the break key", Stop::breakKey(), Code::breakKey},
      {"a refusal told", Stop::told(Code::refused), Code::refused},
      {"a missing file told", Stop::told(Code::fileNotFound), Code::fileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.stop.code, c.code);
    EXPECT_FALSE(c.stop.place.has_value());
  }
}

TEST(ErrorPlace, EachSiteHasItsOwnFixedPlace) {
  // The same site, twice; a site on another line; the same file's name in
  // another folder, as another build names it; another file.
  ErrorPlace places[2];
  for (ErrorPlace& place : places) place = *Stop::at(Code::fileNotFound).place;
  const ErrorPlace elsewhere = *Stop::at(Code::fileNotFound).place;
  EXPECT_EQ(places[0].segment, places[1].segment);
  EXPECT_EQ(places[0].offset, places[1].offset);
  EXPECT_EQ(elsewhere.segment, places[0].segment);
  EXPECT_NE(elsewhere.offset, places[0].offset);

  const ErrorPlace here = ErrorPlace::of({"src/frame/tool_frame.cpp", 120});
  const ErrorPlace built = ErrorPlace::of({"/home/builder/zeltu/frame/tool_frame.cpp", 120});
  const ErrorPlace plain = ErrorPlace::of({"tool_frame.cpp", 120});
  EXPECT_EQ(here.segment, built.segment);
  EXPECT_EQ(here.segment, plain.segment);
  EXPECT_EQ(here.offset, 120);
  EXPECT_NE(ErrorPlace::of({"frame/text_reader.cpp", 120}).segment, here.segment);
}

TEST(Check, AFailedResultStopsAtTheSiteAndAValuePassesThrough) {
  const CheckSite site("reader.cpp", 99);
  const Outcome<int> value = lines::check(Result<int>(42), site);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), 42);
  EXPECT_TRUE(lines::check(Result<void>(), site).ok());

  const Outcome<int> failed = lines::check(Result<int>(Code::readFault), site);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.failure().code, Code::readFault);
  expectPlaceOf(failed.failure(), site);
  const Outcome<void> failedVoid = lines::check(Result<void>(Code::diskFull), site);
  ASSERT_FALSE(failedVoid.ok());
  EXPECT_EQ(failedVoid.failure().code, Code::diskFull);
  expectPlaceOf(failedVoid.failure(), site);

  const Outcome<void> broken = lines::check(Result<void>(Code::breakKey), site);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.failure().code, Code::breakKey);
  EXPECT_FALSE(broken.failure().place.has_value()) << "the break key shows no place";
}

// The value of a Result that holds one, and the caller returns at once
// with the failure of one that failed.
Result<int> incremented(Result<int> given, bool& reached) {
  const int value = TRY(given);
  reached = true;
  return value + 1;
}

TEST(Try, GivesTheValueOrReturnsTheFailure) {
  bool reached = false;
  const Result<int> value = incremented(41, reached);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), 42);
  EXPECT_TRUE(reached);

  reached = false;
  const Result<int> failed = incremented(Code::accessDenied, reached);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.failure(), Code::accessDenied);
  EXPECT_FALSE(reached);
}

// What endRun writes on standard output and standard error, and gives.
struct Ended {
  int status;
  std::string standardOutput, standardError;
};

Ended endRunCaptured(const Outcome<void>& outcome, bool toStandardError) {
  ScratchFolder scratch;
  int saved[2];
  for (int fd : {1, 2}) {
    std::fflush(fd == 1 ? stdout : stderr);
    saved[fd - 1] = dup(fd);
    const int file = open(scratch.path(std::to_string(fd)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, fd);
    close(file);
  }
  frame::StopReport report;
  report.toStandardError = toStandardError;
  const int status = frame::endRun(outcome, report);
  for (int fd : {1, 2}) {
    dup2(saved[fd - 1], fd);
    close(saved[fd - 1]);
  }
  return {status, scratch.read("1"), scratch.read("2")};
}

TEST(EndRun, GivesTheStatusOfTheCodeAndShowsAMessageOnlyWithAPlace) {
  const std::string message = "Runtime error 005 at 1A2B:0030.\r\n";
  const struct {
    const char* name;
    Outcome<void> outcome;
    bool toStandardError;
    int status;
    std::string standardOutput, standardError;
  } cases[] = {
      {"a run that ended well", {}, false, 0, "", ""},
      {"a failure", Stop{Code::accessDenied, lines::StopFile::none, ErrorPlace{0x1A2B, 0x30}}, false, 5, message, ""},
      {"a failure, the message on standard error", Stop{Code::accessDenied, lines::StopFile::none, ErrorPlace{0x1A2B, 0x30}}, true, 5, "",
       message},
      {"a code past 255", Stop{static_cast<Code>(256 + 8), lines::StopFile::none, ErrorPlace{1, 2}}, false, 8,
       "Runtime error 008 at 0001:0002.\r\n", ""},
      {"the break key", Stop::breakKey(), false, 255, "", ""},
      {"a refusal", Stop::told(Code::refused), true, 1, "", ""},
      {"a missing file told", Stop::told(Code::fileNotFound), false, 2, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended ended = endRunCaptured(c.outcome, c.toStandardError);
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(ended.standardOutput, c.standardOutput);
    EXPECT_EQ(ended.standardError, c.standardError);
  }
}

}  // namespace
