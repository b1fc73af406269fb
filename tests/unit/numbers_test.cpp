// SPDX-License-Identifier: MIT
#include "frame/numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch.h"

namespace {

// Pins down the integer parser and two byte helpers by example. A row gives a text, the expected
// value and the 1-based position where parsing failed, with 0 for success. A text that ends too
// early fails one past its length, so "+" gives 2, and failed rows expect the value 0.
struct ParseCase {
  std::string text;
  std::int32_t value;
  std::uint16_t errorPosition;
};

TEST(ParseInteger, FollowsTheTableOfForms) {
  const ParseCase cases[] = {
      {"42", 42, 0},
      {" 42", 42, 0},
      {"42 ", 0, 3},
      {"+7", 7, 0},
      {"-1", -1, 0},
      {"$1f", 31, 0},
      {"-$10", -16, 0},
      {"$FFFFFFFF", -1, 0},
      {"$100000000", 0, 10},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 10},
      {"007", 7, 0},
      {"12a", 0, 3},
      {"1e3", 0, 2},
      {"0x10", 0, 2},
      {"", 0, 1},
      {"   ", 0, 4},
      {"+", 0, 2},
      {"$", 0, 2},
      {"\t5", 0, 1},
      {"-$80000000", INT32_MIN, 0},
      {"-2147483648", 0, 11},
      {"-2147483647", -2147483647, 0},
      {"$7fffffff", 2147483647, 0},
      {"  -x", 0, 4},
      {"$00000000000ff", 255, 0},
      {"99999999999", 0, 10},
      {"4294967296", 0, 10},  // 2^32: past the 32-bit range, not taken modulo it
      {"4294967300", 0, 10},
      {"--5", 0, 2},
      {"+-5", 0, 2},
      {" -+5", 0, 3},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const frame::ParsedInteger parsed = frame::parseInteger(bytesOf(c.text));
    EXPECT_EQ(parsed.value, c.value);
    EXPECT_EQ(parsed.errorPosition, c.errorPosition);
  }
}

// Ten ones, 1111111111, still fit in 32 bits, so the long number fails at its eleventh digit. In
// the second text the x stands at 70001, which would wrap to 4465 in 16 bits; the position
// expected is held at 0xFFFF instead.
TEST(ParseInteger, APositionPastTheCounterStaysAFailure) {
  const std::string text = std::string(70000, '1');
  EXPECT_EQ(frame::parseInteger(bytesOf(text)).errorPosition, 11);
  const std::string blanks = std::string(70000, ' ') + "x";
  EXPECT_EQ(frame::parseInteger(bytesOf(blanks)).errorPosition, 0xFFFF);
}

TEST(Numbers, LowByteKeepsEightBits) {
  EXPECT_EQ(frame::lowByte(300), 44);
  EXPECT_EQ(frame::lowByte(256), 0);
  EXPECT_EQ(frame::lowByte(-1), 255);
  EXPECT_EQ(frame::lowByte(255), 255);
}

TEST(Numbers, UpperCaseChangesOnlyLatinLetters) {
  EXPECT_EQ(frame::upperCase('y'), 'Y');
  EXPECT_EQ(frame::upperCase('a'), 'A');
  EXPECT_EQ(frame::upperCase('z'), 'Z');
  EXPECT_EQ(frame::upperCase('N'), 'N');
  // The backquote and the brace are the direct neighbours of a and z, so a range check that is off
  // by one fails here.
  for (const int unchanged : {int{'{'}, int{'`'}, int{'5'}, int{'@'}, int{'['}, 0xA3 /* у */, 0xAD /* н */, 0xE3, 0xFF})
    EXPECT_EQ(frame::upperCase(static_cast<frame::Byte>(unchanged)), unchanged);
}

}  // namespace
