// SPDX-License-Identifier: MIT
#include "frame/io_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a run is stopped: the text of the message, and the RunEnd that checkIo and terminate
// throw. The status is shared state: storeStatus sets it, ioResult returns and clears it, and
// checkIo leaves it as it was. A test that stores a code therefore takes it back before it ends.
std::string messageOf(frame::StatusCode code, frame::ErrorPlace place) {
  const frame::StopMessage message = frame::stopMessage(code, place);
  return {message.text, message.length};
}

frame::RunEnd endOfCheck() {
  try {
    frame::checkIo();
  } catch (const frame::RunEnd& end) {
    return end;
  }
  ADD_FAILURE() << "checkIo did not stop";
  return {};
}

TEST(StopMessage, ShowsThreeDigitsAndThePlace) {
  EXPECT_EQ(messageOf(5, {0x1A2B, 0x30}), "Runtime error 005 at 1A2B:0030.\r\n");
  EXPECT_EQ(messageOf(152, {0, 0xFFFF}), "Runtime error 152 at 0000:FFFF.\r\n");
  EXPECT_EQ(messageOf(101, {0xABCD, 0x0001}), "Runtime error 101 at ABCD:0001.\r\n");
  // 264 prints as 008, so just the low eight bits of the code are shown.
  EXPECT_EQ(messageOf(256 + 8, {1, 2}), "Runtime error 008 at 0001:0002.\r\n");
}

TEST(CheckIo, StopsWithThePendingCodeAndKeepsIt) {
  frame::ioResult();
  EXPECT_NO_THROW(frame::checkIo());
  frame::storeStatus(5);
  const frame::RunEnd end = endOfCheck();
  EXPECT_EQ(end.status, 5);
  EXPECT_TRUE(end.stopMessage);
  EXPECT_EQ(end.code, 5);
  EXPECT_EQ(frame::ioResult(), 5) << "checkIo does not clear the status";
  EXPECT_EQ(frame::ioResult(), 0);
}

TEST(CheckIo, EachSiteHasItsOwnFixedPlace) {
  frame::storeStatus(2);
  // Both calls reach the same checkIo line inside endOfCheck, so their places must agree. The call
  // written out below is another site and must differ.
  const frame::RunEnd first = endOfCheck();
  const frame::RunEnd again = endOfCheck();
  frame::RunEnd elsewhere{};
  try {
    frame::checkIo();
  } catch (const frame::RunEnd& end) {
    elsewhere = end;
  }
  frame::ioResult();
  EXPECT_EQ(first.place.segment, again.place.segment);
  EXPECT_EQ(first.place.offset, again.place.offset);
  EXPECT_NE(first.place.offset, elsewhere.place.offset);
}

TEST(Terminate, EndsWithoutAMessage) {
  try {
    frame::terminate(255);
    FAIL();
  } catch (const frame::RunEnd& end) {
    EXPECT_EQ(end.status, 255);
    EXPECT_FALSE(end.stopMessage);
  }
}

}  // namespace
