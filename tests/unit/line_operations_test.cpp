// SPDX-License-Identifier: MIT
#include "frame/line_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch.h"

namespace {

// Checks the operations on lines: cutting out, erasing, joining, comparing and storing with a
// limit. Positions count from 1, and an index or count out of range is clamped or has no effect
// instead of failing.
TEST(LineOperations, SubstringClampsIndexAndCount) {
  const struct {
    // An index below 1 is moved to 1 and the count stays whole: -7 with 2 still gives "ab".
    std::ptrdiff_t index, count;
    const char* result;
  } cases[] = {
      {0, 2, "ab"}, {1, 3, "abc"}, {2, 1, "b"}, {3, 5, "c"}, {4, 1, ""}, {1, -1, ""}, {-7, 2, "ab"}, {2, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
    EXPECT_EQ(textOf(frame::substring(bytesOf("abc"), c.index, c.count)), c.result);
  }
}

TEST(LineOperations, EraseRemovesThePositionsThatExist) {
  const struct {
    // Here positions below 1 use up part of the count: 0 with 3 covers 0, 1 and 2, so only "ab"
    // goes. With PTRDIFF_MAX the sum of index and count would overflow, yet everything from
    // position 3 must go.
    std::ptrdiff_t index, count;
    const char* result;
  } cases[] = {
      {2, 3, "aef"}, {2, 0, "abcdef"}, {2, -4, "abcdef"}, {7, 2, "abcdef"}, {0, 3, "cdef"},
      {5, 9, "abcd"}, {1, 6, ""}, {-2, 5, "cdef"}, {3, PTRDIFF_MAX, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
    frame::TextLine text(bytesOf("abcdef"));
    frame::erase(text, c.index, c.count);
    EXPECT_EQ(textOf(text), c.result);
  }
}

TEST(LineOperations, ConcatJoinsWhole) {
  const std::string a(200, 'a'), b(100, 'b');
  frame::TextLine joined;
  frame::concat(joined, bytesOf(a), bytesOf(b));
  EXPECT_EQ(textOf(joined), a + b) << "lines of any length are joined, not cut at 255 bytes";

  frame::TextLine self(bytesOf("xy"));
  // The target is also both sources, so its old bytes must survive until they have been copied
  // twice.
  frame::concat(self, self, self);
  EXPECT_EQ(textOf(self), "xyxy");
}

TEST(LineOperations, EqualsComparesLengthAndBytes) {
  EXPECT_FALSE(frame::equals(bytesOf("a"), bytesOf("A")));
  EXPECT_TRUE(frame::equals(bytesOf(""), bytesOf("")));
  EXPECT_TRUE(frame::equals(bytesOf("in.txt"), bytesOf("in.txt")));
  EXPECT_FALSE(frame::equals(bytesOf("in.txt"), bytesOf("in.txt ")));
}

TEST(LineOperations, StoreTruncatedKeepsAtMostTheCapacity) {
  frame::TextLine line;
  frame::storeTruncated(line, bytesOf("abcdef"), 3);
  EXPECT_EQ(textOf(line), "abc");
  // A shorter text replaces the old one whole; the "c" from before must not remain.
  frame::storeTruncated(line, bytesOf("ab"), 255);
  EXPECT_EQ(textOf(line), "ab");
}

TEST(LineOperations, ALineKeepsItsStorageWhenFilledAgain) {
  frame::TextLine line;
  line.assign(bytesOf(std::string(1000, 'x')));
  const frame::Byte* storage = line.data();
  line.assign(bytesOf("short"));
  line.append(bytesOf(std::string(900, 'y')).data(), 900);
  // 5 + 900 = 905 bytes fit into the room made for 1000, so refilling a line must not move its
  // storage.
  EXPECT_EQ(line.data(), storage);
  EXPECT_EQ(line.length(), 905u);
}

}  // namespace
