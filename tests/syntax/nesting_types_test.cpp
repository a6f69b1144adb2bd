// Deeply nested types: no input may overflow the stack. On a stack sized for the input the type
// parser takes 100,000 levels; on an ordinary 8 MiB thread, 5,000.

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "syntax/deep_stack.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"

#if defined(__SANITIZE_ADDRESS__)
#define NESTING_BIG_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NESTING_BIG_FRAMES 1
#endif
#endif
#if !defined(__OPTIMIZE__)
#define NESTING_BIG_FRAMES 1
#endif

namespace syntax {
namespace {

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

struct Shape {
  const char* name;
  std::string (*make)(size_t depth);
};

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

// Runs `fn` on a thread with an 8 MiB stack, the size a compiler thread commonly has.
void on_small_thread(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{8} << 20);
  pthread_t thread;
  auto call = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string parse_once(const TokenStream& tokens) {
  Parser p(tokens);
  auto r = parse_all(p, [&] { return parse_type(p); });
  return r.ok() ? "ok" : r.error().text();
}

TEST(NestingTypes, HundredThousandLevelsOnADeepStack) {
  for (const Shape& s : kShapes) {
    LexResult lexed = lex(s.make(100000));
    ASSERT_FALSE(lexed.error.has_value()) << s.name;
    std::string outcome;
    with_deep_stack(lexed.tokens.size(), [&] { outcome = parse_once(lexed.tokens); });
    EXPECT_EQ(outcome, "ok") << s.name;
  }
}

TEST(NestingTypes, FiveThousandLevelsOnAnOrdinaryThread) {
#if defined(NESTING_BIG_FRAMES)
  // Instrumented or unoptimised frames are several times larger; such builds get their stack
  // from with_deep_stack, which sizes it for them.
  GTEST_SKIP() << "frames of this build are not those of a release build";
#endif
  for (const Shape& s : kShapes) {
    LexResult lexed = lex(s.make(5000));
    ASSERT_FALSE(lexed.error.has_value()) << s.name;
    std::string outcome;
    on_small_thread([&] { outcome = parse_once(lexed.tokens); });
    EXPECT_EQ(outcome, "ok") << s.name;
  }
}

TEST(NestingTypes, PastTheLimitIsAnErrorNotACrash) {
  LexResult lexed = lex(repeat("&", kMaxNestingDepth + 10) + "T");
  std::string outcome;
  with_deep_stack(lexed.tokens.size(), [&] { outcome = parse_once(lexed.tokens); });
  EXPECT_EQ(outcome, "nesting too deep");
}

}  // namespace
}  // namespace syntax
