#include "syntax/opt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace {

using syntax::none;
using syntax::Opt;

// Every way a value comes and goes; the sanitizer build reports a string left behind.
TEST(Opt, AssignmentsBetweenEmptyAndFullKeepOneValue) {
  const std::string long_text = "longer than any small-string buffer holds";
  Opt<std::string> a;
  EXPECT_FALSE(a);
  EXPECT_EQ(a, none);
  a = long_text;  // empty <- value
  Opt<std::string> b = a;
  EXPECT_EQ(b, long_text);
  b = std::string("replaced, also longer than the small-string buffer");  // full <- value
  a = b;                                                                  // full <- full
  EXPECT_EQ(a, b);
  Opt<std::string> c;
  c = std::move(a);  // empty <- full
  EXPECT_EQ(c, b);
  a = none;  // full (moved-from) <- none
  EXPECT_FALSE(a.has_value());
  c = a;  // full <- empty
  EXPECT_EQ(c, none);
  EXPECT_EQ(c.value_or("fallback"), "fallback");
  c.emplace(3, 'x');
  EXPECT_EQ(*c, "xxx");
  EXPECT_FALSE(c == Opt<std::string>("xxy"));
  Opt<std::string> moved = std::move(c);
  EXPECT_EQ(moved->size(), 3u);
}

// Trivially copyable and destructible exactly when std::optional is: a trivially copyable one
// comes back from a call in registers and is copied as bytes inside a Vec.
template <class T>
constexpr bool kTrivialAsStandard =
    std::is_trivially_copyable_v<Opt<T>> ==
    std::is_trivially_copyable_v<std::optional<T>>&& std::is_trivially_destructible_v<Opt<T>> ==
    std::is_trivially_destructible_v<std::optional<T>>&&
        std::is_trivially_copy_constructible_v<Opt<T>> ==
    std::is_trivially_copy_constructible_v<std::optional<T>>&&
        std::is_trivially_move_constructible_v<Opt<T>> ==
    std::is_trivially_move_constructible_v<std::optional<T>>;

// Destroyed trivially, copied by a constructor of its own.
struct CountedCopy {
  int copies = 0;
  CountedCopy() = default;
  CountedCopy(const CountedCopy& other) noexcept : copies(other.copies + 1) {}
  CountedCopy& operator=(const CountedCopy& other) = default;
};

static_assert(std::is_trivially_copyable_v<Opt<uint32_t>>);
static_assert(std::is_trivially_copyable_v<Opt<syntax::Token>>);
static_assert(std::is_trivially_copyable_v<Opt<std::string_view>>);
static_assert(!std::is_trivially_destructible_v<Opt<std::string>>);
static_assert(std::is_trivially_destructible_v<Opt<CountedCopy>>);
static_assert(!std::is_trivially_copyable_v<Opt<CountedCopy>>);
static_assert(sizeof(Opt<uint32_t>) == sizeof(std::optional<uint32_t>));
static_assert(kTrivialAsStandard<uint32_t> && kTrivialAsStandard<bool> &&
              kTrivialAsStandard<syntax::Token> && kTrivialAsStandard<syntax::TokenRange> &&
              kTrivialAsStandard<std::string_view> && kTrivialAsStandard<std::string> &&
              kTrivialAsStandard<syntax::Vec<int>> && kTrivialAsStandard<CountedCopy>);
static_assert(std::is_nothrow_move_constructible_v<Opt<std::string>> &&
              std::is_nothrow_move_constructible_v<Opt<syntax::Vec<int>>>);

// A value that is only trivially destructible still goes through its own copy constructor.
TEST(Opt, CopiesUseTheValuesCopyConstructor) {
  Opt<CountedCopy> a{CountedCopy()};
  Opt<CountedCopy> b = a;
  Opt<CountedCopy> c;
  c = b;
  EXPECT_EQ(b->copies, a->copies + 1);
  EXPECT_EQ(c->copies, b->copies + 1);

  syntax::Vec<Opt<uint32_t>> held{Opt<uint32_t>(7), none};
  syntax::Vec<Opt<uint32_t>> copied = held;
  EXPECT_EQ(copied[0], 7u);
  EXPECT_EQ(copied[1], none);
}

}  // namespace
