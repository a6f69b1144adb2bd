#include "syntax/opt.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
