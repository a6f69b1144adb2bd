/*
 * Runs nested attribute expansion on short source strings and checks the resulting list, the
 * errors found in the final text and the splicing of token ranges. Source is lexed, stamped as
 * input and then expanded; the position of an expansion in the returned list is the number that
 * `within`, `nested` and the reported errors refer to. The splice test works on plain lexed
 * tokens, without any expansion.
 */
#include "tools/expand_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "tools/compile_errors.h"
#include "tools/token_origins.h"
#include "tools/token_splice.h"

namespace vornix::tool {
namespace {

using syntax::TokenStream;

// A lexing error is recorded without stopping the test, since a gtest ASSERT cannot be used in a
// function that returns a value.
TokenStream lexed(std::string_view source) {
  syntax::LexResult result = syntax::lex(source);
  EXPECT_FALSE(result.error) << source;
  return std::move(result.tokens);
}

std::vector<ItemExpansion> expand_source(std::string_view source) {
  TokenStream file = lexed(source);
  // Stamping has to come before expansion: expand_items requires it, and the stamps are what later
  // separates the user's tokens from written ones.
  stamp_as_input(file);
  return expand_items(file, "", Runtime::Multi);
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(ExpandItems, InnerItemsAreExpandedInTheOutputThatHoldsThem) {
  std::vector<ItemExpansion> done = expand_source(
      "#[vornix::main] async fn a() { #[vornix::test] async fn b() {"
      " #[vornix::test] async fn c() {} } }"
      " #[vornix::test] async fn d() {}");
  // Items found in an output go on top of the stack, so `a`, `b` and `c` get 0, 1 and 2 before `d`
  // gets 3.
  ASSERT_EQ(done.size(), 4U);
  EXPECT_EQ(done[0].invocation.path, "vornix::main");
  // Only direct children are listed: `c` is under 1, not here.
  EXPECT_EQ(done[0].nested, std::vector<uint32_t>{1});
  EXPECT_EQ(done[1].within, 0U);
  EXPECT_EQ(done[1].nested, std::vector<uint32_t>{2});
  EXPECT_EQ(done[2].within, 1U);
  EXPECT_FALSE(done[3].within);
  std::string outer(syntax::to_source(done[0].output()));
  EXPECT_FALSE(contains(outer, "vornix :: test")) << outer;
  for (std::string_view name : {"fn a ()", "fn b ()", "fn c ()"}) {
    EXPECT_TRUE(contains(outer, name)) << name << "\n" << outer;
  }
  // Each level wraps its body once: three builders in the outermost text.
  size_t builders = 0;
  for (size_t at = outer.find("Builder ::"); at != std::string::npos;
       at = outer.find("Builder ::", at + 1)) {
    ++builders;
  }
  EXPECT_EQ(builders, 3U) << outer;
}

// "expansion: message" for every error that an expansion wrote into the final text.
std::vector<std::string> written_errors(std::string_view source) {
  std::vector<ItemExpansion> done = expand_source(source);
  std::vector<std::string> out;
  for (const ItemExpansion& item : done) {
    // The output of an inner expansion is already spliced into its outermost item, so reading it
    // again would report its errors twice.
    if (item.within) continue;
    for (const WrittenError& error : find_written_errors(item.output())) {
      // The number is that of the expansion that wrote the error, which may be nested inside
      // `item`.
      out.push_back(std::to_string(error.expansion) + ": " +
                    std::string(item.output().text(error.message)));
    }
  }
  return out;
}

TEST(WrittenErrors, OnlyTheExpansionsOwnCountAndEachNamesItsWriter) {
  using Errors = std::vector<std::string>;
  const char* const kUsersOwn[] = {
      "#[vornix::main] async fn a() { compile_error!(\"x\"); }",
      "#[vornix::main] async fn a() { ::core::compile_error! { \"x\" } }",
      "#[vornix::main] async fn a() { quote! { compile_error!(\"x\") } }",
      "#[vornix::main] async fn a() { macro_rules! m { () => { compile_error!(\"x\"); } } }",
      "#[vornix::main] async fn a() { #[cfg(any())] compile_error!(\"x\"); }",
  };
  for (const char* source : kUsersOwn) EXPECT_EQ(written_errors(source), Errors{}) << source;

  EXPECT_EQ(written_errors("#[vornix::main(foo = 1)] async fn a() { compile_error!(\"x\"); }"),
            Errors{"0: Unknown attribute foo is specified; expected one of: `flavor`, "
                   "`worker_threads`, `start_paused`, `crate`, `unhandled_panic`, `name`."});
  const std::string kMissingAsync =
      ": the `async` keyword is missing from the function declaration";
  // `a` is expansion 0 and `b` is 1, so the error keeps the number 1 although it is read from the
  // output of `a`.
  EXPECT_EQ(written_errors("#[vornix::main] async fn a() { #[vornix::test] fn b() {} }"),
            Errors{"1" + kMissingAsync});
  // The second attribute stays on what the first writes, and is expanded there, next to the
  // test attribute the first one added.
  EXPECT_EQ(written_errors("#[vornix::test] #[vornix::test] async fn t() {}"),
            Errors{"1: second test attribute is supplied, consider removing or changing the order "
                   "of your test attributes"});
}

TEST(ExpandItems, NestingStopsAtTheRecursionLimit) {
  std::string source;
  // The `<=` gives one level more than the limit: f0 to f128, where f128 has depth 128 and is the
  // first one refused.
  for (uint32_t i = 0; i <= kRecursionLimit; ++i) {
    source += "#[vornix::main] async fn f" + std::to_string(i) + "() {";
  }
  source += std::string(kRecursionLimit + 1, '}');
  std::vector<ItemExpansion> done = expand_source(source);
  // The refused item still gets an entry, hence the extra one. This is an ASSERT because the lines
  // below index the list.
  ASSERT_EQ(done.size(), kRecursionLimit + 1);
  for (uint32_t i = 0; i < kRecursionLimit; ++i) EXPECT_FALSE(done[i].beyond_limit) << i;
  EXPECT_TRUE(done.back().beyond_limit);
  // The item past the limit stays as written in the final text.
  std::string last = "# [vornix :: main] async fn f" + std::to_string(kRecursionLimit) + " ()";
  EXPECT_TRUE(contains(std::string(syntax::to_source(done[0].output())), last));
}

// Ranges are half-open token indices, and a closing delimiter has no index of its own. So {1, 4}
// takes out `(b c)` with its parentheses, while {7, 9} takes only `e f` and leaves the braces. An
// empty replacement deletes the range. The replacements hold pointers, so `x` and `empty` must
// outlive the table.
TEST(SpliceTrees, ReplacesRangesAtAnyDepthAndKeepsTheRest) {
  TokenStream base = lexed("a (b c) [d {e f} g] h");
  TokenStream x = lexed("X1 X2");
  TokenStream empty;
  // Indices: a0 (1 b2 c3) [4 d5 {6 e7 f8} g9] h10
  const struct {
    std::vector<TreeReplacement> replacements;
    const char* expected;
  } kCases[] = {
      {{}, "a (b c) [d {e f} g] h"},
      {{{{0, 1}, &x}}, "X1 X2 (b c) [d {e f} g] h"},
      {{{{2, 3}, &x}, {{7, 9}, &empty}}, "a (X1 X2 c) [d {} g] h"},
      {{{{1, 4}, &empty}, {{8, 9}, &x}, {{10, 11}, &x}}, "a [d {e X1 X2} g] X1 X2"},
      {{{{4, 10}, &x}}, "a (b c) X1 X2 h"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(syntax::to_source(splice_trees(base, c.replacements)), c.expected);
  }
}

}  // namespace
}  // namespace vornix::tool
