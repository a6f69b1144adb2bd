/*
 * Exercises Vec where element lifetimes matter: arguments that alias its own storage, shrinking
 * and regrowing, moves, and copies that throw midway. The throwing cases use an element type with
 * a static countdown, which the tests share and which has to be set again before each expected
 * failure.
 */
#include "syntax/vec.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

using syntax::Vec;

// A string-holding element whose copies can be made to fail, as an allocation would.
struct Fragile {
  static inline int copies_left = -1;  // -1: never fail
  std::string text;
  explicit Fragile(std::string t) : text(std::move(t)) {}
  // A count of n lets n copies succeed and makes the next one throw; the count then stays at 0, so
  // later copies throw too. Moves and copy assignment do not consult it.
  Fragile(const Fragile& other) : text(other.text) {
    if (copies_left == 0) throw std::bad_alloc();
    if (copies_left > 0) --copies_left;
  }
  Fragile(Fragile&&) noexcept = default;
  Fragile& operator=(const Fragile&) = default;
  Fragile& operator=(Fragile&&) noexcept = default;
};

TEST(Vec, AppendingAnElementOfItsOwnWhileGrowingCopiesItFirst) {
  Vec<std::string> v;
  v.push_back("a long string that does not fit the small buffer");
  for (int i = 0; i < 40; ++i) v.push_back(v[0]);  // every reallocation moves v[0]
  ASSERT_EQ(v.size(), 41u);
  for (const std::string& s : v) EXPECT_EQ(s, v[0]);

  Vec<int> ints(3, 7);
  // The fill value is a reference into the three-element buffer that growing to 100 replaces.
  ints.resize(100, ints[1]);
  EXPECT_EQ(ints[99], 7);
}

TEST(Vec, ResizeValueInitialisesAndShrinkDestroys) {
  Vec<unsigned char> bytes;
  bytes.push_back(9);
  bytes.resize(1000);
  EXPECT_EQ(bytes[0], 9);
  for (size_t i = 1; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;

  Vec<std::string> words(5);
  words[4] = "kept only while in range";
  words.resize(2);
  EXPECT_EQ(words.size(), 2u);
  // Index 4 was destroyed by the shrink to 2, so growing again must build a fresh empty string
  // there.
  words.resize(6);
  EXPECT_EQ(words[4], "");
}

TEST(Vec, CopiesMovesAppendsAndCompares) {
  Vec<std::string> a{"x", "y"};
  Vec<std::string> b = a;
  b.append(a.begin(), a.end());
  EXPECT_EQ(b, (Vec<std::string>{"x", "y", "x", "y"}));
  EXPECT_FALSE(a == b);

  Vec<std::string> moved = std::move(b);
  EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): a moved-from Vec is empty
  a = moved;
  EXPECT_EQ(a, moved);
  a = std::move(moved);
  EXPECT_EQ(a.size(), 4u);
  a.clear();
  a.push_back("reused after clear");
  EXPECT_EQ(a.back(), "reused after clear");
}

// The sanitizer build reports a leak if a failed copy leaves anything behind.
TEST(Vec, AFailingElementCopyLeavesNothingBehind) {
  Vec<Fragile> v;
  for (int i = 0; i < 6; ++i) v.emplace_back("element number " + std::to_string(i) + " of six");
  for (int fail_at = 0; fail_at < 6; ++fail_at) {
    // With fail_at 3, elements 0 to 2 are copied and the fourth copy throws, leaving three built
    // elements to destroy.
    Fragile::copies_left = fail_at;
    EXPECT_THROW((void)Vec<Fragile>(v), std::bad_alloc);
    Vec<Fragile> target;
    target.emplace_back("old");
    // The copy above used the count up; without this, each assignment would fail at its first
    // element.
    Fragile::copies_left = fail_at;
    EXPECT_THROW(target = v, std::bad_alloc);
    EXPECT_EQ(target.size(), 1u);  // an assignment that fails changes nothing
    EXPECT_EQ(target[0].text, "old");
  }
  Fragile::copies_left = 0;
  Fragile extra("one more, copied into a full vector");
  while (v.size() < v.capacity()) v.emplace_back("filler");
  // The vector is full, so this append has to grow as well as copy, and the failed copy must leave
  // the size as it was.
  EXPECT_THROW(v.push_back(extra), std::bad_alloc);
  EXPECT_EQ(v.size(), v.capacity());
  Fragile::copies_left = -1;
}

}  // namespace
