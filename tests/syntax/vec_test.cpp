#include "syntax/vec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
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

// What a vector holds, to compare before and after an operation that throws.
template <class T>
struct Snapshot {
  const T* data;
  size_t size;
  size_t capacity;
  explicit Snapshot(const Vec<T>& v) : data(v.data()), size(v.size()), capacity(v.capacity()) {}
  bool operator==(const Snapshot&) const = default;
  friend void PrintTo(const Snapshot& s, std::ostream* out) {
    *out << s.size << " of " << s.capacity << " at " << static_cast<const void*>(s.data);
  }
};

// The standard vector's guarantee: an operation whose element copy throws has no effect, not
// even on the capacity, with room for the new elements and without. Each one fails on the third
// copy it makes (a push_back on its first).
TEST(Vec, AnOperationWhoseCopyThrowsChangesNothing) {
  struct Case {
    const char* name;
    void (*grow)(Vec<Fragile>&, const Fragile&);
  };
  const Case cases[] = {
      {"resize with a value",
       [](Vec<Fragile>& v, const Fragile& x) {
         Fragile::copies_left = 2;
         v.resize(v.size() + 5, x);
       }},
      {"append",
       [](Vec<Fragile>& v, const Fragile& x) {
         const Fragile more[] = {x, x, x, x, x};
         Fragile::copies_left = 2;
         v.append(std::begin(more), std::end(more));
       }},
      {"push_back",
       [](Vec<Fragile>& v, const Fragile& x) {
         Fragile::copies_left = 0;
         v.push_back(x);
       }},
  };
  const Fragile value("copied into the vector, longer than a small-string buffer");
  for (const Case& c : cases) {
    for (bool full : {false, true}) {
      Vec<Fragile> v;
      v.reserve(8);
      for (int i = 0; i < (full ? 8 : 3); ++i) v.emplace_back("old element " + std::to_string(i));
      const Snapshot<Fragile> before(v);
      EXPECT_THROW(c.grow(v, value), std::bad_alloc) << c.name;
      Fragile::copies_left = -1;
      EXPECT_EQ(Snapshot<Fragile>(v), before) << c.name << (full ? ", full" : ", with room");
      for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i].text, "old element " + std::to_string(i));
    }
  }
}

// A default constructor that throws on its third call.
struct ThirdFails {
  static inline int made = 0;
  int n;
  ThirdFails() : n(++made) {
    if (n == 3) throw std::bad_alloc();
  }
};

TEST(Vec, AResizeWhoseDefaultConstructorThrowsChangesNothing) {
  Vec<ThirdFails> v;
  v.reserve(2);
  ThirdFails::made = 0;
  v.resize(2);
  const Snapshot<ThirdFails> before(v);
  EXPECT_THROW(v.resize(10), std::bad_alloc);
  EXPECT_EQ(Snapshot<ThirdFails>(v), before);
  ThirdFails::made = 0;
  EXPECT_THROW((void)Vec<ThirdFails>(5), std::bad_alloc);
}

// An empty vector holds no allocation: nothing may hand its null pointer to memset or memcpy
// (UndefinedBehaviorSanitizer reports it), whatever the element type.
template <class T>
void operations_on_empty(const T& value) {
  Vec<T> v;
  v.resize(0);
  v.resize(0, value);
  v.reserve(0);
  v.append(v.begin(), v.end());
  Vec<T> copy(v);
  copy = v;
  copy.append(v.begin(), v.end());
  Vec<T> sized(0);
  Vec<T> filled(0, value);
  Vec<T> listed{};
  v = std::move(sized);
  EXPECT_TRUE(v.empty() && copy.empty() && filled.empty() && listed.empty());
  v.resize(3);
  v.resize(0);
  EXPECT_EQ(v.size(), 0u);
}

TEST(Vec, OperationsOnAnEmptyVectorPassNoNullPointer) {
  operations_on_empty<int>(1);
  operations_on_empty<unsigned char>(1);
  operations_on_empty<std::string>("x");
}

// Arguments that are elements of the vector itself, read while it grows (AddressSanitizer
// reports a read of the freed allocation).
TEST(Vec, AppendingItsOwnElementsWhileGrowing) {
  struct Pair {
    uint32_t a;
    uint32_t b;
  };
  Vec<Pair> pairs{{1, 2}};
  for (int i = 0; i < 20; ++i) {
    pairs.emplace_back(pairs.back());
    pairs.push_back(pairs[0]);
  }
  for (const Pair& p : pairs) ASSERT_TRUE(p.a == 1 && p.b == 2);

  Vec<uint32_t> ints{1, 2, 3};
  while (ints.size() < 1000) ints.append(ints.begin(), ints.end());
  for (size_t i = 0; i < ints.size(); ++i) ASSERT_EQ(ints[i], i % 3 + 1) << i;

  Vec<std::string> words{"first word, longer than any small-string buffer", "second"};
  while (words.size() < 100) words.append(words.begin(), words.end());
  const size_t appended = words.size();
  words.resize(500, words[0]);
  for (size_t i = 0; i < appended; ++i) ASSERT_EQ(words[i], i % 2 == 0 ? words[0] : "second") << i;
  for (size_t i = appended; i < words.size(); ++i) ASSERT_EQ(words[i], words[0]) << i;
}

// A count whose bytes do not fit a size_t is refused before anything is allocated or changed.
TEST(Vec, CountsBeyondTheAddressSpaceThrow) {
  Vec<uint64_t> v{7};
  const size_t huge = static_cast<size_t>(-1) / 4;
  EXPECT_THROW(v.resize(huge), std::bad_alloc);
  EXPECT_THROW(v.resize(huge, 1), std::bad_alloc);
  EXPECT_THROW(v.reserve(huge), std::bad_alloc);
  EXPECT_THROW((void)Vec<std::string>(huge), std::bad_alloc);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], 7u);
}

// The library's own instantiations are checked too where the build asks for it.
TEST(VecDeathTest, AnIndexOutOfRangeAbortsInTheCheckedBuilds) {
#ifdef VORNIX_CHECKED
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Vec<uint32_t> v{1};
  EXPECT_DEATH((void)v[1], "");
#else
  GTEST_SKIP() << "built without the containers' checks";
#endif
}

TEST(Vec, AssignmentReusesTheAllocationAndSurvivesItself) {
  Vec<uint32_t> big(100, 5);
  Vec<uint32_t> small{1, 2};
  const uint32_t* storage = big.data();
  big = small;
  EXPECT_EQ(big, small);
  EXPECT_EQ(big.data(), storage);
  Vec<uint32_t>& self = big;
  big = self;
  big = std::move(self);
  EXPECT_EQ(big, small);
}

// A tree whose children hang below each node: a vector moved from inside one of its own
// elements must be taken before those elements are dropped.
struct Tree {
  std::unique_ptr<Vec<Tree>> kids;
};

TEST(Vec, MoveAssignmentFromInsideAnElement) {
  Vec<Tree> trees;
  trees.emplace_back();
  trees[0].kids = std::make_unique<Vec<Tree>>();
  trees[0].kids->emplace_back();
  trees[0].kids->emplace_back();
  trees = std::move(*trees[0].kids);
  EXPECT_EQ(trees.size(), 2u);
  EXPECT_EQ(trees[1].kids, nullptr);
}

}  // namespace
