// SPDX-License-Identifier: MIT
#include "frame/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "frame/io_status.h"
#include "scratch.h"

namespace {

using platform::KeyEvent;

// A keyboard that gives the keys of a script, then has ended.
class ScriptedKeys final : public platform::KeySource {
 public:
  void type(const std::string& text) {
    // Control characters go in as ordinary character events, since the line editing under test has
    // to interpret them itself.
    for (const char c : text) keys.push_back({KeyEvent::Kind::character, static_cast<frame::Byte>(c)});
  }
  void extendedKey(frame::Byte scanCode) { keys.push_back({KeyEvent::Kind::extended, scanCode}); }

  KeyEvent next() override {
    // An empty script reports the end on every call, so a test that reads too far gets a RunEnd
    // instead of waiting for a key.
    if (keys.empty()) return {KeyEvent::Kind::ended, 0};
    const KeyEvent key = keys.front();
    keys.pop_front();
    return key;
  }
  void discardWaiting() override { keys.clear(); }

  std::deque<KeyEvent> keys;
};

class KeyboardTest : public ::testing::Test {
 protected:
  // ioResult takes the pending status and thereby clears it. The status outlives the fixture, and
  // one left by another test would make readNumber return 0 without reading.
  void SetUp() override { frame::ioResult(); }
  void TearDown() override { frame::ioResult(); }

  // The order matters: members are built from top to bottom, and the later ones are built from the
  // earlier ones.
  ScriptedKeys keys;
  frame::Console console{keys, false};
  frame::Keyboard keyboard{keys, console};
};

TEST_F(KeyboardTest, ReadNumberTakesTheFirstWordOfTheTypedLine) {
  // "$48" is hexadecimal, 4 * 16 + 8 = 72. Backspace and Ctrl-S delete one character, so "12\b3"
  // gives 13; Escape and Ctrl-A delete the whole line; Ctrl-C and Ctrl-Z are ignored. Empty lines
  // are skipped. The word is cut before its 34th character: 33 zeros and a 5 give 0.
  const struct {
    std::string typed;
    std::int32_t value;
    frame::StatusCode status;
  } cases[] = {
      {"  72  and more\r", 72, 0},
      {"7 2\r", 7, 0},
      {"$48\r", 72, 0},
      {"-1\r", -1, 0},
      {"\r\r\t 60\r", 60, 0},
      {std::string(33, '0') + "5\r", 0, 0},
      {std::string(40, '9') + "\r", 0, 106},
      {"abc\r", 0, 106},
      {"12\b3\r", 13, 0},
      {"12\x13\r", 1, 0},
      {"99\x1b" "42\r", 42, 0},
      {"99\x01" "43\r", 43, 0},
      {"\b5\r", 5, 0},
      {"1\x03" "2\x1a" "3\r", 123, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A failed case leaves its further line unread, which would run into this one.
    keys.keys.clear();
    keys.type(c.typed + "8\r");  // a further line, to show what was left
    // A new keyboard also starts without the rest of a typed line from the case before.
    frame::Keyboard fresh(keys, console);
    EXPECT_EQ(fresh.readNumber(), c.value);
    EXPECT_EQ(frame::ioResult(), c.status);
    if (c.status == 0) {
      EXPECT_EQ(fresh.readNumber(), 8) << "the rest of the typed line was discarded";
    }
  }
}

TEST_F(KeyboardTest, ATextThatIsNoNumberLeavesTheRestOfItsLine) {
  keys.type("abc 5\r7\r");
  EXPECT_EQ(keyboard.readNumber(), 0);
  // This call must not use up the 5; it is read only after ioResult has cleared the status.
  EXPECT_EQ(keyboard.readNumber(), 0) << "nothing is read while 106 is pending";
  EXPECT_EQ(frame::ioResult(), 106);
  EXPECT_EQ(keyboard.readNumber(), 5) << "the rest of the line was still there";
  EXPECT_EQ(keyboard.readNumber(), 7);
  keys.type("abc 5\r7\r");
  EXPECT_EQ(keyboard.readNumber(), 0);
  EXPECT_EQ(frame::ioResult(), 106);
  keyboard.skipLine();
  EXPECT_EQ(keyboard.readNumber(), 7) << "skipLine dropped the rest of the line";
}

TEST_F(KeyboardTest, TheTypedLineHoldsAtMost126Bytes) {
  keys.type(std::string(126, '1') + "9\r");
  // 126 ones are more than a number can hold, whatever follows
  EXPECT_EQ(keyboard.readNumber(), 0);
  // Taking the status is needed here as well, because the second keyboard shares it and would
  // otherwise read nothing.
  EXPECT_EQ(frame::ioResult(), 106);

  frame::Keyboard second(keys, console);
  keys.keys.clear();
  // 125 spaces and the 4 fill the 126 bytes; if the 5 were kept, the value would be 45.
  keys.type(std::string(125, ' ') + "4" + "5\r");
  EXPECT_EQ(second.readNumber(), 4) << "the 127th byte is ignored";
}

TEST_F(KeyboardTest, CtrlDAndCtrlFTakeOverThePreviousLine) {
  keys.type("1234 x\r");
  EXPECT_EQ(keyboard.readNumber(), 1234);
  // Each Ctrl-D copies one character from the same position of the line before, so two of them
  // give "12".
  keys.type("\x04\x04\r");  // Ctrl-D twice
  EXPECT_EQ(keyboard.readNumber(), 12);
  keys.type("9\x06\r");  // Ctrl-F
  EXPECT_EQ(keyboard.readNumber(), 92) << "Ctrl-F takes over the line before from position 2 on";
  // The line before is now "92": Ctrl-F adds its "2" behind the 7, and Ctrl-D finds no third
  // character.
  keys.type("7\x06\x04\r");
  EXPECT_EQ(keyboard.readNumber(), 72) << "nothing is left to take over";
}

TEST_F(KeyboardTest, ExtendedKeysAreIgnoredInTheLine) {
  keys.type("4");
  keys.extendedKey(75);  // Left
  keys.type("2\r");
  EXPECT_EQ(keyboard.readNumber(), 42);
}

TEST_F(KeyboardTest, ReadKeyGivesZeroThenTheScanCode) {
  // One extended key takes two readKey calls, so a caller that gets 0 must call again for the scan
  // code.
  keys.extendedKey(72);
  keys.type("y\x03");
  EXPECT_EQ(keyboard.readKey(), 0);
  EXPECT_EQ(keyboard.readKey(), 72);
  EXPECT_EQ(keyboard.readKey(), 'y');
  EXPECT_EQ(keyboard.readKey(), 3) << "Ctrl-C as a key is an ordinary key";
}

TEST_F(KeyboardTest, AnEndedKeyboardStopsTheRun) {
  try {
    keyboard.readKey();
    FAIL() << "readKey returned";
  } catch (const frame::RunEnd& end) {
    EXPECT_TRUE(end.stopMessage);
    EXPECT_EQ(end.code, 162);
  }
  // Digits count only once Enter ends the line, so the run stops here instead of giving 12.
  keys.type("12");  // a line never ended
  try {
    keyboard.readNumber();
    FAIL() << "readNumber returned";
  } catch (const frame::RunEnd& end) {
    EXPECT_EQ(end.code, 162);
  }
}

}  // namespace
