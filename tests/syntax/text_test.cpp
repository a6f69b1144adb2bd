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

// Positions past the end clamp as the standard view's do, so a reader that slices at the end of
// the text gets an empty view rather than bytes beyond it.
TEST(TextView, SlicesFindsAndComparesLikeTheStandardView) {
  const TextView v = "r#match";
  const std::string_view s = "r#match";
  const struct {
    size_t pos;
    size_t count;
  } slices[] = {{0, 2}, {2, TextView::npos}, {7, 1}, {9, 3}, {3, 0}, {0, 100}};
  for (const auto& slice : slices) {
    const size_t pos = slice.pos < s.size() ? slice.pos : s.size();
    EXPECT_EQ(v.substr(slice.pos, slice.count), s.substr(pos, slice.count));
  }
  for (char c : {'r', '#', 'h', 'x'}) {
    EXPECT_EQ(v.find(c), s.find(c)) << c;
    EXPECT_EQ(v.find(c, 3), s.find(c, 3)) << c;
  }
  EXPECT_TRUE(v.starts_with("r#"));
  EXPECT_FALSE(v.starts_with("r#match!"));
  EXPECT_FALSE(TextView("ab") == TextView("abc"));
  EXPECT_FALSE(TextView("abd") == TextView("abc"));
  EXPECT_TRUE(TextView() == TextView(""));
  // The tables of keywords and arguments are compared while compiling.
  static_assert(TextView("crate") == TextView("crate") && !(TextView("crate") == "crates"));
  static_assert(TextView("crate").substr(1, 2) == "ra");
}

// The tests and the tool hand standard strings to the core and read its text back as them;
// comparisons must pick one meaning whichever side the standard type is on.
TEST(TextView, ConvertsAndComparesWithStandardText) {
  const std::string owned = "value";
  const std::string_view view = owned;
  const TextView from_string = owned;
  const TextView from_view = view;
  EXPECT_EQ(from_string.data(), owned.data());
  EXPECT_EQ(from_view.size(), 5u);
  const std::string back = from_view;
  const std::string_view back_view = from_string;
  EXPECT_EQ(back, "value");
  EXPECT_EQ(back_view.data(), owned.data());
  EXPECT_TRUE(from_view == view && view == from_view && from_view == owned && owned == from_view);
  EXPECT_TRUE(from_view != std::string_view("valuE"));
  const Text text = view;
  EXPECT_TRUE(text == view && view == text && text == owned && owned == text);
  EXPECT_EQ(std::string(text), owned);
  EXPECT_EQ((testing::Message() << text << TextView("!")).GetString(), "value!");
}

}  // namespace
}  // namespace syntax
