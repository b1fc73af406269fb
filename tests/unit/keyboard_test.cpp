// SPDX-License-Identifier: MIT
#include "frame/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "lines/stop.h"
#include "platform/signals.h"
#include "scratch.h"

namespace {

using platform::Code;
using platform::Key;

// A keyboard that gives the keys of a script, then has ended.
class ScriptedKeys final : public platform::KeySource {
 public:
  void type(const std::string& text) {
    for (const char c : text) keys.push_back(Key{Key::Kind::character, static_cast<frame::Byte>(c)});
  }
  void extendedKey(frame::Byte scanCode) { keys.push_back(Key{Key::Kind::extended, scanCode}); }
  void fail(Code code) { keys.push_back(code); }

  platform::Result<Key> next() override {
    if (keys.empty()) return Code::keyboardEnded;
    const platform::Result<Key> key = keys.front();
    keys.pop_front();
    return key;
  }
  void discardWaiting() override { keys.clear(); }

  std::deque<platform::Result<Key>> keys;
};

// The number read, or -999 when the text was none; a stop fails the test.
std::int32_t numberOf(const lines::Outcome<std::optional<std::int32_t>>& read) {
  if (!read.ok()) {
    ADD_FAILURE() << "the read stopped with " << static_cast<int>(read.failure().code);
    return -998;
  }
  return read.value().value_or(-999);
}
constexpr std::int32_t notANumber = -999;

std::int32_t keyOf(const lines::Outcome<frame::Byte>& read) {
  if (!read.ok()) {
    ADD_FAILURE() << "the read stopped with " << static_cast<int>(read.failure().code);
    return -1;
  }
  return read.value();
}

class KeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::clearBreakRequest(); }

  // The order matters: members are built from top to bottom, and the later ones are built from the
  // earlier ones.
  ScriptedKeys keys;
  frame::Console console{keys, false};
  frame::Keyboard keyboard{keys, console};
};

TEST_F(KeyboardTest, ReadNumberTakesTheFirstWordOfTheTypedLine) {
  const struct {
    std::string typed;
    std::int32_t value;
  } cases[] = {
      {"  72  and more\r", 72},
      {"7 2\r", 7},
      {"$48\r", 72},
      {"-1\r", -1},
      {"\r\r\t 60\r", 60},
      {std::string(33, '0') + "5\r", 0},
      {std::string(40, '9') + "\r", notANumber},
      {"abc\r", notANumber},
      {"12\b3\r", 13},
      {"12\x13\r", 1},
      {"99\x1b" "42\r", 42},
      {"99\x01" "43\r", 43},
      {"\b5\r", 5},
      {"1\x03" "2\x1a" "3\r", 123},
      {"4\n", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    keys.keys.clear();
    keys.type(c.typed + "8\r");  // a further line, to show what was left
    frame::Keyboard fresh(keys, console);
    EXPECT_EQ(numberOf(fresh.readNumber()), c.value);
    if (c.value != notANumber) {
      EXPECT_EQ(numberOf(fresh.readNumber()), 8) << "the rest of the typed line was discarded";
    }
  }
}

TEST_F(KeyboardTest, ATextThatIsNoNumberLeavesTheRestOfItsLine) {
  keys.type("abc 5\r7\r");
  EXPECT_EQ(numberOf(keyboard.readNumber()), notANumber);
  EXPECT_EQ(numberOf(keyboard.readNumber()), 5) << "the rest of the line was still there";
  EXPECT_EQ(numberOf(keyboard.readNumber()), 7);
  keys.type("abc 5\r7\r");
  EXPECT_EQ(numberOf(keyboard.readNumber()), notANumber);
  EXPECT_TRUE(keyboard.skipLine().ok());
  EXPECT_EQ(numberOf(keyboard.readNumber()), 7) << "skipLine dropped the rest of the line";
}

TEST_F(KeyboardTest, TheTypedLineHoldsAtMost126Bytes) {
  keys.type(std::string(126, '1') + "9\r");
  // 126 ones are more than a number can hold, whatever follows
  EXPECT_EQ(numberOf(keyboard.readNumber()), notANumber);

  frame::Keyboard second(keys, console);
  keys.keys.clear();
  keys.type(std::string(125, ' ') + "4" + "5\r");
  EXPECT_EQ(numberOf(second.readNumber()), 4) << "the 127th byte is ignored";
}

TEST_F(KeyboardTest, CtrlDAndCtrlFTakeOverThePreviousLine) {
  keys.type("1234 x\r");
  EXPECT_EQ(numberOf(keyboard.readNumber()), 1234);
  keys.type("\x04\x04\r");  // Ctrl-D twice
  EXPECT_EQ(numberOf(keyboard.readNumber()), 12);
  keys.type("9\x06\r");  // Ctrl-F
  EXPECT_EQ(numberOf(keyboard.readNumber()), 92) << "Ctrl-F takes over the line before from position 2 on";
  keys.type("7\x06\x04\r");
  EXPECT_EQ(numberOf(keyboard.readNumber()), 72) << "nothing is left to take over";
}

TEST_F(KeyboardTest, ExtendedKeysAreIgnoredInTheLine) {
  keys.type("4");
  keys.extendedKey(75);  // Left
  keys.type("2\r");
  EXPECT_EQ(numberOf(keyboard.readNumber()), 42);
}

TEST_F(KeyboardTest, ReadKeyGivesZeroThenTheScanCode) {
  keys.extendedKey(72);
  keys.type("y\x03");
  EXPECT_EQ(keyOf(keyboard.readKey()), 0);
  EXPECT_EQ(keyOf(keyboard.readKey()), 72);
  EXPECT_EQ(keyOf(keyboard.readKey()), 'y');
  EXPECT_EQ(keyOf(keyboard.readKey()), 3) << "Ctrl-C as a key is an ordinary key";
}

// Every read that waits for a key ends the run when the keyboard has
// ended (at the site of the read) or the break key is pressed (with no
// place); the typed line "12" is never ended.
TEST_F(KeyboardTest, AnEndedKeyboardAndTheBreakKeyStopTheRead) {
  const lines::CheckSite site("reader.cpp", 42);
  const struct {
    const char* name;
    Code failure;  // what the key source gives after "12"
    bool breakPressed;
    Code code;
    bool hasPlace;
  } cases[] = {
      {"ended", Code::keyboardEnded, false, Code::keyboardEnded, true},
      {"the break key left the wait", Code::breakKey, false, Code::breakKey, false},
      {"the break key pressed meanwhile", Code::keyboardEnded, true, Code::breakKey, false},
  };
  using Read = lines::Outcome<void> (*)(frame::Keyboard&, lines::CheckSite);
  const struct {
    const char* name;
    Read read;
  } reads[] = {
      {"readKey", [](frame::Keyboard& k, lines::CheckSite s) -> lines::Outcome<void> {
         for (int i = 0; i < 3; ++i) TRY(k.readKey(s));
         return {};
       }},
      {"readNumber", [](frame::Keyboard& k, lines::CheckSite s) -> lines::Outcome<void> {
         TRY(k.readNumber(s));
         return {};
       }},
      {"skipLine", [](frame::Keyboard& k, lines::CheckSite s) { return k.skipLine(s); }},
  };
  for (const auto& c : cases) {
    for (const auto& r : reads) {
      SCOPED_TRACE(std::string(c.name) + ", " + r.name);
      keys.keys.clear();
      keys.type("12");
      keys.fail(c.failure);
      if (c.breakPressed) platform::detail::breakFlag = 1;
      frame::Keyboard fresh(keys, console);
      const lines::Outcome<void> read = r.read(fresh, site);
      platform::clearBreakRequest();
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.failure().code, c.code);
      ASSERT_EQ(read.failure().place.has_value(), c.hasPlace);
      if (c.hasPlace) {
        EXPECT_EQ(read.failure().place->segment, lines::ErrorPlace::of(site).segment);
        EXPECT_EQ(read.failure().place->offset, 42);
      }
    }
  }
}

}  // namespace
