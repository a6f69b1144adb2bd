// Deeply nested expressions and patterns: no input may overflow the stack. The parsers take
// 100,000 levels on the test's thread and 5,000 on an ordinary 8 MiB thread, going on in fresh
// stack segments where the room runs out.

#include <gtest/gtest.h>

#include <string>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/syntax/nesting.h"

namespace syntax {
namespace {

using testing::on_small_thread;
using testing::repeat;

// One family of nested source. make(n) returns text with n levels that must parse to its last
// token, by parse_pat when `pattern` is true and by parse_expr otherwise.
struct Shape {
  const char* name;
  bool pattern;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  std::string (*make)(size_t depth);
};

// Each row drives the recursion through a different construct. At depth 2, "sums" is `a+(a+(a))`,
// which nests through the right operand, while "closures" is `|x| |x| x`, which nests with no
// closing token.
const Shape kShapes[] = {
    {"parens", false, [](size_t n) { return repeat("(", n) + "1" + repeat(")", n); }},
    {"negations", false, [](size_t n) { return repeat("-", n) + "x"; }},
    {"arrays", false, [](size_t n) { return repeat("[", n) + "1" + repeat("]", n); }},
    {"sums", false, [](size_t n) { return repeat("a+(", n) + "a" + repeat(")", n); }},
    {"blocks", false, [](size_t n) { return repeat("{", n) + repeat("}", n); }},
    {"closures", false, [](size_t n) { return repeat("|x| ", n) + "x"; }},
    {"assignments", false, [](size_t n) { return repeat("a = ", n) + "a"; }},
    {"match arms", false,
     [](size_t n) { return repeat("match x { _ => ", n) + "1" + repeat(" }", n); }},
    {"statements", false,
     [](size_t n) { return "{ " + repeat("if a { ", n) + repeat("} ", n) + "}"; }},
    {"references", true, [](size_t n) { return repeat("&", n) + "x"; }},
    {"tuples", true, [](size_t n) { return repeat("(", n) + "x" + repeat(",)", n); }},
    {"tuple structs", true, [](size_t n) { return repeat("Some(", n) + "x" + repeat(")", n); }},
    {"slices", true, [](size_t n) { return repeat("[", n) + "x" + repeat("]", n); }},
    {"bindings", true, [](size_t n) { return repeat("x @ ", n) + "_"; }},
};

std::string parse_once(const TokenStream& tokens, bool pattern) {
  Parser p(tokens, nesting_on_this_stack());
  if (pattern) {
    auto r = parse_all(p, [&] { return parse_pat(p); });
    return r.ok() ? "ok" : std::string(r.error().text());
  }
  auto r = parse_all(p, [&] { return parse_expr(p); });
  return r.ok() ? "ok" : std::string(r.error().text());
}

TEST(Nesting, HundredThousandLevelsOnTheTestsThread) {
  for (const Shape& s : kShapes) {
    LexResult lexed = lex(s.make(100000));
    ASSERT_FALSE(lexed.error.has_value()) << s.name;
    std::string outcome = parse_once(lexed.tokens, s.pattern);
    EXPECT_EQ(outcome, "ok") << s.name;
  }
}

TEST(Nesting, FiveThousandLevelsOnAnOrdinaryThread) {
  for (const Shape& s : kShapes) {
    LexResult lexed = lex(s.make(5000));
    ASSERT_FALSE(lexed.error.has_value()) << s.name;
    std::string outcome;
    on_small_thread([&] { outcome = parse_once(lexed.tokens, s.pattern); });
    EXPECT_EQ(outcome, "ok") << s.name;
  }
}

TEST(Nesting, BeyondTheLimitIsAnErrorNotACrash) {
  // Past the depth limit the parse stops with a message.
  const size_t depth = kMaxNestingDepth + 10;
  const struct {
    std::string src;
    bool pattern;
  } cases[] = {
      {repeat("(", depth) + "1" + repeat(")", depth), false},
      {repeat("match x { _ => ", depth) + "1" + repeat("}", depth), false},
      {repeat("x @ ", depth) + "_", true},
  };
  for (const auto& c : cases) {
    LexResult lexed = lex(c.src);
    ASSERT_FALSE(lexed.error.has_value());
    std::string outcome = parse_once(lexed.tokens, c.pattern);
    EXPECT_EQ(outcome, "nesting too deep") << c.src.substr(0, 20);
  }
}

TEST(Nesting, EachLevelIsReadOnce) {
  // A statement that starts with a path, nested in the path's own generic argument: reading
  // the path twice per level would take 2^depth steps.
  LexResult lexed = lex(repeat("{ a::<{ ", 20000) + "1" + repeat(" }>(); }", 20000));
  ASSERT_FALSE(lexed.error.has_value());
  std::string outcome = parse_once(lexed.tokens, false);
  EXPECT_EQ(outcome, "ok");
}

// These run on the small stack in every build, with no skip for large frames, because 300,000
// repeats must not add a frame each.
TEST(Nesting, LongFlatChainsNeedNoDepth) {
  // Left-associative operators, postfix chains and `else if` chains are loops, not recursion.
  const std::string exprs[] = {
      repeat("a + ", 300000) + "a",      "x" + repeat(".f()", 300000),
      "x" + repeat("?", 300000),         repeat("if a {} else ", 300000) + "{}",
      "{" + repeat("a; ", 300000) + "}",
  };
  for (const std::string& src : exprs) {
    LexResult lexed = lex(src);
    ASSERT_FALSE(lexed.error.has_value());
    std::string outcome;
    on_small_thread([&] { outcome = parse_once(lexed.tokens, false); });
    EXPECT_EQ(outcome, "ok") << src.substr(0, 20);
  }
  // Alternatives of a pattern are likewise gathered in a loop, into one node.
  LexResult alts = lex(repeat("A | ", 300000) + "B");
  std::string outcome;
  on_small_thread([&] { outcome = parse_once(alts.tokens, true); });
  EXPECT_EQ(outcome, "ok");
}

}  // namespace
}  // namespace syntax
