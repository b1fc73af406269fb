// SPDX-License-Identifier: MIT
#include "platform/key_sequences.h"

#include <gtest/gtest.h>

namespace {

// Checks the tables that turn keys into DOS scan codes, from terminal escape sequences, from PC
// scan codes with modifier flags, and from characters typed with Alt. Keys without a code must
// give an empty optional, which the tables of cases write as -1.
TEST(KeySequences, CsiSequencesGiveTheirScanCodes) {
  const struct {
    char final;
    // With the final byte '~' the first number picks the key; with a letter the letter does. The
    // modifier is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 5 is Ctrl: 'C' with 5 gives 116
    // instead of 77. A 0 stands for no modifier.
    int first, modifier;
    int scanCode;
  } cases[] = {
      {'A', 0, 0, 72},   {'B', 0, 0, 80},   {'C', 0, 0, 77},   {'D', 0, 0, 75},  {'H', 0, 0, 71},
      {'F', 0, 0, 79},   {'~', 2, 0, 82},   {'~', 3, 0, 83},   {'~', 5, 0, 73},  {'~', 6, 0, 81},
      {'~', 1, 0, 71},   {'~', 4, 0, 79},   {'~', 11, 0, 59},  {'~', 15, 0, 63}, {'~', 17, 0, 64},
      {'~', 21, 0, 68},  {'~', 23, 0, 133}, {'~', 24, 0, 134}, {'C', 1, 5, 116}, {'D', 1, 5, 115},
      {'A', 1, 5, 141},  {'A', 1, 3, 152},  {'A', 1, 2, 72},   {'P', 1, 2, 84},  {'~', 15, 2, 88},
      {'~', 15, 5, 98},  {'~', 15, 3, 108}, {'~', 24, 5, 138}, {'~', 3, 5, 147}, {'Z', 0, 0, 15},
      {'~', 99, 0, -1},  {'x', 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ESC [" << c.first << ";" << c.modifier << c.final);
    const auto scanCode = platform::scanCodeOfCsi(static_cast<platform::Byte>(c.final), c.first, c.modifier);
    EXPECT_EQ(scanCode ? int{*scanCode} : -1, c.scanCode);
  }
}

TEST(KeySequences, PcScanCodesWithModifiersGiveTheDosCodes) {
  const struct {
    int plain;
    // Shift changes function keys but not arrows: 59 becomes 84, while 72 stays 72. With Ctrl and
    // Alt together Alt wins, so 87 gives 139.
    bool shift, ctrl, alt;
    int scanCode;
  } cases[] = {
      {72, false, false, false, 72}, {72, true, false, false, 72},  {72, false, true, false, 141},
      {72, false, false, true, 152}, {83, false, true, false, 147}, {71, false, true, false, 119},
      {59, false, false, false, 59}, {59, true, false, false, 84},  {59, false, true, false, 94},
      {59, false, false, true, 104}, {68, true, false, false, 93},  {87, false, false, false, 133},
      {88, false, false, false, 134}, {88, true, false, false, 136}, {87, false, true, true, 139},
      {30, false, false, false, -1}, {76, false, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scan code " << c.plain << " shift " << c.shift << " ctrl " << c.ctrl
                                    << " alt " << c.alt);
    const auto scanCode = platform::scanCodeOfPcKey(static_cast<platform::Byte>(c.plain), c.shift, c.ctrl, c.alt);
    EXPECT_EQ(scanCode ? int{*scanCode} : -1, c.scanCode);
  }
}

TEST(KeySequences, OtherFormsGiveTheirScanCodes) {
  EXPECT_EQ(platform::scanCodeOfSs3('P', 0), 59);
  EXPECT_EQ(platform::scanCodeOfSs3('S', 0), 62);
  EXPECT_EQ(platform::scanCodeOfSs3('A', 0), 72);
  // The modifier counts as in the CSI forms: 5 is Ctrl, and Ctrl-F2 is 95.
  EXPECT_EQ(platform::scanCodeOfSs3('Q', 5), 95);
  EXPECT_EQ(platform::scanCodeOfLinuxFunctionKey('A'), 59);
  EXPECT_EQ(platform::scanCodeOfLinuxFunctionKey('E'), 63);
  EXPECT_EQ(platform::scanCodeOfAlt('x'), 45);
  EXPECT_EQ(platform::scanCodeOfAlt('Q'), 16);
  EXPECT_EQ(platform::scanCodeOfAlt('m'), 50);
  EXPECT_EQ(platform::scanCodeOfAlt('1'), 120);
  // The digits follow the keyboard row, so '0' comes after '9' and not before '1'.
  EXPECT_EQ(platform::scanCodeOfAlt('0'), 129);
  // ESC [ opens a CSI sequence, so it cannot also mean Alt with this key.
  EXPECT_FALSE(platform::scanCodeOfAlt('['));
}

}  // namespace
