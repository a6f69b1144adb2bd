/*
 * Checks the three-valued evaluation of cfg predicates and the decision to remove an item, both on
 * token streams lexed from short strings. A predicate is evaluated over its whole stream, while an
 * attribute is addressed by the index of its bracket group. Unknown must never count as false,
 * since removal requires a value known to be false.
 */
#include "tools/cfg_predicate.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/lexer.h"

namespace vornix::tool {
namespace {

CfgValue value_of(const std::string& predicate) {
  syntax::LexResult lexed = syntax::lex(predicate);
  EXPECT_FALSE(lexed.error) << predicate;
  return cfg_value(lexed.tokens, 0, lexed.tokens.size());
}

TEST(CfgValue, OnlyWhatTheTextDecides) {
  struct Case {
    const char* predicate;
    CfgValue value;
  };
  // In `any(unix, true)` the true member decides despite the unknown one before it. In `any(unix,
  // false)` nothing decides, and the unknown member keeps the result from being false.
  const Case kCases[] = {
      {"any()", CfgValue::False},
      {"all()", CfgValue::True},
      {"false", CfgValue::False},
      {"true", CfgValue::True},
      {"not(any())", CfgValue::True},
      {"not(all())", CfgValue::False},
      {"any(unix, true)", CfgValue::True},
      {"any(unix, false)", CfgValue::Unknown},
      {"all(unix, any())", CfgValue::False},
      {"all(unix, true)", CfgValue::Unknown},
      {"any(false, any(),)", CfgValue::False},
      {"not(not(false))", CfgValue::False},
      // Option names are the build's to set, whatever they say.
      {"test", CfgValue::Unknown},
      {"FALSE", CfgValue::Unknown},
      {"feature = \"x\"", CfgValue::Unknown},
      {"not(test)", CfgValue::Unknown},
      // Not predicates: nothing is known.
      {"any(,)", CfgValue::Unknown},
      {"not(true, false)", CfgValue::Unknown},
      {"any[]", CfgValue::Unknown},
      {"all() all()", CfgValue::Unknown},
      {"", CfgValue::Unknown},
  };
  for (const Case& c : kCases) EXPECT_EQ(value_of(c.predicate), c.value) << c.predicate;
}

TEST(CfgValue, DeepNestingIsUnknownNotACrash) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "not(";
  deep += "any()";
  for (int i = 0; i < 100000; ++i) deep += ")";
  // Evaluation gives up past depth 64, and negating Unknown leaves it Unknown all the way out.
  // Without that limit the even number of negations would give False, the value of `any()`.
  EXPECT_EQ(value_of(deep), CfgValue::Unknown);
}

TEST(RemovesByCfg, OnlyAKnownFalseCfgAttribute) {
  const struct {
    const char* attribute;
    bool removes;
  } kCases[] = {
      {"#[cfg(any())]", true},
      {"#[cfg(all(test, false))]", true},
      {"#[cfg(test)]", false},
      {"#[cfg(all())]", false},
      {"#[cfg_attr(any(), cfg(any()))]", false},
      {"#[cfg]", false},
      {"#[cfg(any()) = 1]", false},
  };
  for (const auto& c : kCases) {
    syntax::LexResult lexed = syntax::lex(c.attribute);
    ASSERT_FALSE(lexed.error) << c.attribute;
    // Token 0 is the `#`, so the bracket group is at index 1.
    EXPECT_EQ(removes_by_cfg(lexed.tokens, 1), c.removes) << c.attribute;
  }
}

}  // namespace
}  // namespace vornix::tool
