#include "syntax/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace syntax {
namespace {

using namespace std::string_view_literals;

// Growing frees the old bytes, so a piece that lies in the text itself must be read from where
// it moved to: these appends cross the capacity every time.
TEST(Text, AppendsItsOwnBytesAcrossGrowth) {
  Text t = "ab";
  std::string expected = "ab";
  for (int i = 0; i < 12; ++i) {
    t.append(t.view());
    expected += expected;
    ASSERT_EQ(t, expected);
  }
  // A piece from the middle, while the append still has to grow.
  Text u = "0123456789abcdef";  // exactly the first capacity
  u.append(u.substr(3, 5));
  EXPECT_EQ(u, "0123456789abcdef34567");
}

// Byte by byte and piece by piece far past the first capacity, zeros included, keeps every byte.
TEST(Text, KeepsEveryByteWhileGrowing) {
  Text t;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const char c = static_cast<char>(i % 256);
    t.push_back(c);
    expected.push_back(c);
    if (i % 7 == 0) {
      t += "\0x"sv;
      expected += "\0x"sv;
    }
  }
  ASSERT_EQ(t.size(), expected.size());
  EXPECT_TRUE(t == expected);
  t.pop_back();
  expected.pop_back();
  EXPECT_EQ(t.back(), expected.back());
  t.clear();
  EXPECT_TRUE(t.empty());
  t += 'z';
  EXPECT_EQ(t, "z");
}

TEST(Text, CopiesAndMovesOwnTheirBytes) {
  Text original = "a message long enough to need a second allocation, and then some";
  Text copy = original;
  copy[0] = 'A';
  EXPECT_EQ(original[0], 'a');
  Text assigned;
  assigned = original;
  const Text& same = assigned;
  assigned = same;  // a copy onto itself keeps its bytes
  EXPECT_EQ(assigned, original.view());
  Text moved = std::move(copy);
  EXPECT_EQ(moved[0], 'A');
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  copy = "reused";
  EXPECT_EQ(copy, "reused");
  moved = std::move(copy);
  EXPECT_EQ(moved, "reused");
}

TEST(Text, ConcatenatesPiecesAndNumbers) {
  const struct {
    uint64_t value;
    std::string_view digits;
  } numbers[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {1000000000, "1000000000"},
      {UINT64_MAX, "18446744073709551615"},
  };
  for (const auto& n : numbers) {
    EXPECT_EQ(TextView(Decimal(n.value)), n.digits);
    Text appended = "#";
    appended.append_decimal(n.value);
    EXPECT_EQ(appended, "#" + std::string(n.digits));
  }
  EXPECT_EQ(concat({}), "");
  EXPECT_EQ(concat({"more than ", Decimal(64), " streams", "", "!"}), "more than 64 streams!");
}

}  // namespace
}  // namespace syntax
