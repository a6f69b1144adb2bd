// Deeply nested types: no input may overflow the stack. The type parser takes 100,000 levels on
// the test's thread and 5,000 on an ordinary 8 MiB thread, going on in fresh stack segments
// where the room runs out.

#include <gtest/gtest.h>

#include <string>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/syntax/nesting.h"

namespace syntax {
namespace {

using testing::on_small_thread;
using testing::repeat;

// `make` returns source text for a type nested `depth` levels deep, and `name` labels the failed
// checks. The table's lambdas capture nothing, so they convert to this plain function pointer.
struct Shape {
  const char* name;
  std::string (*make)(size_t depth);
};

// Shapes with a closing part repeat it as often as the opening part, so the brackets balance. At
// depth 2, "arrays" gives `[[T; 1]; 1]` and "qualified" gives `<<T>::A>::A`.
const Shape kShapes[] = {
    {"references", [](size_t n) { return repeat("&", n) + "T"; }},
    {"mut references", [](size_t n) { return repeat("&'a mut ", n) + "T"; }},
    {"pointers", [](size_t n) { return repeat("*const ", n) + "T"; }},
    {"generic args", [](size_t n) { return repeat("Vec<", n) + "u8" + repeat(">", n); }},
    {"parens", [](size_t n) { return repeat("(", n) + "T" + repeat(")", n); }},
    {"tuples", [](size_t n) { return repeat("(", n) + "T" + repeat(",)", n); }},
    {"slices", [](size_t n) { return repeat("[", n) + "T" + repeat("]", n); }},
    {"arrays", [](size_t n) { return repeat("[", n) + "T" + repeat("; 1]", n); }},
    {"qualified", [](size_t n) { return repeat("<", n) + "T" + repeat(">::A", n); }},
    {"fn pointers", [](size_t n) { return repeat("fn() -> ", n) + "T"; }},
    {"fn args", [](size_t n) { return repeat("fn(", n) + "T" + repeat(")", n); }},
    {"dyn bounds", [](size_t n) { return repeat("dyn A<", n) + "T" + repeat(">", n); }},
    {"fn traits", [](size_t n) { return repeat("F(", n) + "T" + repeat(")", n); }},
    {"binders", [](size_t n) { return "impl " + repeat("for<T: ", n) + "X" + repeat("> X", n); }},
    {"paren bounds",
     [](size_t n) { return "impl " + repeat("(for<T: ", n) + "X" + repeat("> X)", n); }},
};

// `nesting_on_this_stack()` is called in here, so it runs on the thread that parses. Calling it
// outside `on_small_thread` would run it on the wrong thread.
std::string parse_once(const TokenStream& tokens) {
  Parser p(tokens, nesting_on_this_stack());
  auto r = parse_all(p, [&] { return parse_type(p); });
  return r.ok() ? "ok" : std::string(r.error().text());
}

TEST(NestingTypes, HundredThousandLevelsOnTheTestsThread) {
  for (const Shape& s : kShapes) {
    LexResult lexed = lex(s.make(100000));
    ASSERT_FALSE(lexed.error.has_value()) << s.name;
    std::string outcome = parse_once(lexed.tokens);
    EXPECT_EQ(outcome, "ok") << s.name;
  }
}

TEST(NestingTypes, FiveThousandLevelsOnAnOrdinaryThread) {
  for (const Shape& s : kShapes) {
    LexResult lexed = lex(s.make(5000));
    // Lexing stays on the test's thread, so only the parse runs on the 8 MiB stack.
    ASSERT_FALSE(lexed.error.has_value()) << s.name;
    // The helper joins its thread before it returns, so `outcome` can be read without a lock. If
    // the thread can't be created, `outcome` stays empty and the check below fails.
    std::string outcome;
    on_small_thread([&] { outcome = parse_once(lexed.tokens); });
    EXPECT_EQ(outcome, "ok") << s.name;
  }
}

TEST(NestingTypes, PastTheLimitIsAnErrorNotACrash) {
  LexResult lexed = lex(repeat("&", kMaxNestingDepth + 10) + "T");
  std::string outcome = parse_once(lexed.tokens);
  EXPECT_EQ(outcome, "nesting too deep");
}

}  // namespace
}  // namespace syntax
