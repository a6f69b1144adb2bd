/*
 * Checks what `entry::expand` does with functions it has to refuse, together with the two helpers
 * that recognise a standard test attribute and append a compile error. The expansion tests split
 * the output into its trailing error and the tokens before it, and compare each half by itself. A
 * function that parses but is refused yields a wrapper built from the fallback settings, then the
 * error. Input that does not parse as a function with a body comes back as it was, then the error.
 * Comparisons go through `dump`, so spans count as well as text.
 */
#include "src/entry/front.h"

#include <gtest/gtest.h>

#include "src/entry/entry.h"
#include "src/entry/error_tokens.h"
#include "src/entry/generate.h"
#include "src/entry/item_fn.h"
#include "syntax/parser.h"
#include "tests/entry/entry_test_support.h"

namespace vornix::entry {
namespace {

using syntax::MacroError;
using syntax::Span;
using syntax::TokenStream;
using testing::before_error;
using testing::dump;
using testing::kMain;
using testing::kMainRt;
using testing::kTest;
using testing::Sources;
using testing::span_of;
using testing::squeezed;
using testing::trailing_error;

// The attribute's style does not matter, but its path does. The bare name must stand without
// leading colons and without arguments; a longer path must be `core` or `std`, `prelude`, one more
// module, then `test`. So `std::prelude::rust_2024::test` matches, while `std::prelude::test`, one
// segment short, does not.
TEST(IsTestAttribute, KnowsTheStandardTestAttribute) {
  const std::pair<const char*, bool> cases[] = {
      {"#[test]", true},
      {"#![test]", true},
      {"#[::test]", false},
      {"#[test(x)]", false},
      {"#[test = \"x\"]", false},
      {"#[core::prelude::v1::test]", true},
      {"#[::core::prelude::v1::test]", true},
      {"#[std::prelude::v1::test]", true},
      {"#[std::prelude::rust_2024::test]", true},
      {"#[::std::prelude::v1::test]", true},
      {"#[std::prelude::test]", false},
      {"#[alloc::prelude::v1::test]", false},
      {"#[core::prelude::v1::test::x]", false},
      {"#[vornix::test]", false},
      {"#[tests]", false},
  };
  for (const auto& [text, expected] : cases) {
    const TokenStream tokens = Sources().lex(text);
    syntax::Parser p(tokens);
    // The second character tells the two styles apart, `#!` or `#[`, and each has its own parser.
    syntax::Result<syntax::Attribute> attr =
        text[1] == '!' ? syntax::parse_inner_attribute(p) : syntax::parse_outer_attribute(p);
    ASSERT_TRUE(attr.ok()) << text << ": " << attr.error().text();
    EXPECT_EQ(is_test_attribute(tokens, p.ast, *attr), expected) << text;
  }
}

TEST(TokenStreamWithError, AppendsBehindTheUnchangedTokens) {
  const TokenStream item = Sources().lex("#[p] fn f() { a; }");
  const Span at = Span::from_handle(99);
  const TokenStream out = token_stream_with_error(item, MacroError::at_span(at, "no \"good\""));
  EXPECT_EQ(dump(before_error(out)), dump(item));
  // Nine is the token count of `::core::compile_error! { "..." }`: four colons, two names, the
  // `!`, the group and the literal inside it.
  ASSERT_EQ(out.size(), item.size() + 9);
  const auto error = trailing_error(out);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->text, "no \"good\"");
  EXPECT_EQ(error->start, at);
  EXPECT_EQ(error->end, at);
  // With no tokens in front, the output is the error's tokens alone.
  EXPECT_EQ(dump(token_stream_with_error(TokenStream(), MacroError::at_span(at, "x"))),
            dump(MacroError::at_span(at, "x").compile_error_tokens()));
}

// The wrapper that a front end falls back to for `item`.
TokenStream fallback_wrapper(const TokenStream& item, bool is_test) {
  // Parsing the very stream that was expanded keeps the item's spans, so the two dumps can be
  // equal. The check below is non-fatal because gtest's fatal assertions need a function that
  // returns void.
  syntax::Result<ItemFn> input = ItemFn::parse(item);
  EXPECT_TRUE(input.ok());
  return parse_knobs(std::move(input).value(), is_test, fallback_config());
}

// The cases also fix which complaint wins. Parameters of `main` are reported even when the
// arguments are the broken `flavor = `, and a second test attribute is reported ahead of `flavor =
// 1`. Parameters alone draw no error on `start(x: i32)` or on a test that is called `main`.
TEST(FrontEnds, RecoverWithTheFallbackWrapper) {
  const char* const kSecondTest =
      "second test attribute is supplied, consider removing or changing the order of your test "
      "attributes";
  struct Case {
    EntryKind kind;
    const char* args;
    const char* item;
    const char* message;          // nullptr: no error
    const char* start = nullptr;  // token of the item, or of the arguments with a leading '@'
    int start_nth = 0;
    const char* end = nullptr;  // nullptr: the same as start
    int end_nth = 0;
  } cases[] = {
      {kMain, "", "fn main(x: i32) {}", "the main function cannot accept arguments", "main"},
      {kMain, "flavor", "async fn main(x: i32) {}", "the main function cannot accept arguments",
       "main"},
      {kMain, "flavor = ", "fn main(x: i32) {}", "the main function cannot accept arguments",
       "main"},
      {kMain, "", "async fn start(x: i32) {}", nullptr},
      {kTest, "", "async fn main(x: i32) {}", nullptr},
      {kTest, "", "#[test] async fn t() {}", kSecondTest, "#", 0, "[", 0},
      {kTest, "flavor = 1", "#[inline] #[core::prelude::v1::test] fn t() {}", kSecondTest, "#", 1,
       "[", 1},
      {kTest, "", "#[::std::prelude::v1::test] async fn t() {}", kSecondTest, "#", 0, "[", 0},
      {kTest, "", "#[vornix::test] async fn t() { #![test] #![test] }", kSecondTest, "#", 1, "[",
       1},
      {kTest, "", "#[vornix::test] async fn t() {}", nullptr},
      {kMain, "foo", "fn f() {}", "the `async` keyword is missing from the function declaration",
       "fn"},
      {kMainRt, "", "async fn main() {}",
       "The default runtime flavor is `multi_thread`, but the `rt-multi-thread` feature is "
       "disabled."},
      {kMain, "flavor = \"current_thread\",", "async fn main() {}", nullptr},
      {kTest, "flavor = \"multi_thread\", worker_threads = 0", "async fn t() {}",
       "`worker_threads` may not be 0.", "@0"},
  };
  for (const Case& c : cases) {
    Sources sources;
    const TokenStream args = sources.lex(c.args);
    const TokenStream item = sources.lex(c.item);
    const TokenStream out = entry::expand(c.kind, args, item);
    const auto error = trailing_error(out);
    if (c.message == nullptr) {
      EXPECT_FALSE(error.has_value()) << c.item << ": " << error->text;
      // An accepted function is wrapped by its own settings, so the comparison with the fallback
      // wrapper does not apply to it.
      continue;
    }
    ASSERT_TRUE(error.has_value()) << c.item;
    EXPECT_EQ(error->text, c.message) << c.item;
    // A null text stands for the call site, where the disabled-feature error points because no
    // argument token caused it. "@0" means the token `0` of the arguments, here the value of
    // `worker_threads`.
    const auto where = [&](const char* text, int nth) {
      if (text == nullptr) return Span::call_site();
      return text[0] == '@' ? span_of(args, text + 1, nth) : span_of(item, text, nth);
    };
    EXPECT_EQ(error->start, where(c.start, c.start_nth)) << c.item;
    EXPECT_EQ(error->end, c.end ? where(c.end, c.end_nth) : error->start) << c.item;
    const TokenStream wrapper = before_error(out);
    EXPECT_EQ(dump(wrapper), dump(fallback_wrapper(item, c.kind.is_test))) << c.item;
    // The dump check would follow a change in `fallback_config`, so this one pins the text. Even
    // `flavor = "multi_thread", worker_threads = 0` ends up with a current-thread builder.
    EXPECT_NE(
        squeezed(wrapper).find("returnBuilder::new_current_thread().enable_all().build().expect("),
        std::string::npos)
        << c.item;
  }
}

TEST(FrontEnds, ReturnWhatIsNoFunctionUnchanged) {
  // Each item fails to parse for another reason: no `fn`, no body, a token after the body, an
  // empty attribute.
  const char* items[] = {"struct S;", "async fn f();", "async fn f() {} x", "#[] fn f() {}"};
  for (const char* text : items) {
    Sources sources;
    const TokenStream item = sources.lex(text);
    for (bool is_test : {false, true}) {
      // Arguments that would draw errors of their own are never read.
      const TokenStream args = sources.lex("flavor");
      const TokenStream out =
          entry::expand({.rt_multi_thread = true, .is_test = is_test}, args, item);
      ASSERT_TRUE(trailing_error(out).has_value()) << text;
      EXPECT_EQ(out.size(), item.size() + 9) << text;
      EXPECT_EQ(dump(before_error(out)), dump(item)) << text;
    }
  }
}

}  // namespace
}  // namespace vornix::entry
