/*
 * Checks how a `MacroError` turns a message and a pair of spans into the tokens of
 * `::core::compile_error!{"..."}`. Errors are built from one span, a span pair, or a stream or
 * part of one, then rendered, and `expect_message` compares the result token by token. The start
 * span goes on the path and the `!`, the end span on the braces and the literal. Further tests
 * cover copying, repeated rendering, appending to an existing stream and rendering on a different
 * thread.
 */
#include "syntax/macro_error.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "syntax/lexer.h"
#include "syntax/token_stream.h"
#include "tests/syntax/sources.h"

namespace syntax {
namespace {

// The trees are two colons, `core`, two colons, `compile_error`, `!` and the brace group.
// `count_trees` counts a group as one, whereas `size` also counts the tokens inside it, hence two
// constants.
constexpr uint32_t kTreesPerMessage = 8;
constexpr uint32_t kTokensPerMessage = 9;  // the brace group holds one literal

using testing::Sources;

// Checks the eight trees of one message starting at `at`, and that the path and `!` carry
// `start`, the braces and the literal `end`.
void expect_message(const TokenStream& ts, TokenIndex at, std::string_view text, Span start,
                    Span end) {
  // Guards the index accesses below. A fatal assertion leaves only this helper, so the calling
  // test carries on after it.
  ASSERT_GE(ts.size(), at + kTokensPerMessage);
  EXPECT_TRUE(ts.is_punct(at + 0, ':'));
  // The first colon of each pair has to be joint and the second alone, or the two would not read
  // as one `::`.
  EXPECT_EQ(ts.spacing(at + 0), Spacing::Joint);
  EXPECT_TRUE(ts.is_punct(at + 1, ':'));
  EXPECT_EQ(ts.spacing(at + 1), Spacing::Alone);
  EXPECT_TRUE(ts.is_ident(at + 2, "core"));
  EXPECT_TRUE(ts.is_punct(at + 3, ':'));
  EXPECT_EQ(ts.spacing(at + 3), Spacing::Joint);
  EXPECT_TRUE(ts.is_punct(at + 4, ':'));
  EXPECT_EQ(ts.spacing(at + 4), Spacing::Alone);
  EXPECT_TRUE(ts.is_ident(at + 5, "compile_error"));
  EXPECT_FALSE(ts.is_raw_ident(at + 5));
  EXPECT_TRUE(ts.is_punct(at + 6, '!'));
  EXPECT_EQ(ts.spacing(at + 6), Spacing::Alone);
  ASSERT_TRUE(ts.is_group(at + 7));
  EXPECT_EQ(ts.delimiter(at + 7), Delimiter::Brace);
  EXPECT_EQ(ts.group_end(at + 7), at + kTokensPerMessage);
  ASSERT_TRUE(ts.is_literal(at + 8));
  // With `StringValue` the text is the message itself, without quotes or escapes; `to_source` adds
  // those when it writes the token out.
  EXPECT_EQ(ts.literal_form(at + 8), LiteralForm::StringValue);
  EXPECT_EQ(ts.text(at + 8), text);

  // Covers the seven tokens before the brace group, offsets 0 to 6.
  for (TokenIndex i = at; i < at + 7; ++i) EXPECT_EQ(ts.span(i), start) << "token " << i - at;
  EXPECT_EQ(ts.span(at + 7), end);
  EXPECT_EQ(ts.open_span(at + 7), end);
  EXPECT_EQ(ts.close_span(at + 7), end);
  EXPECT_EQ(ts.span(at + 8), end);
}

TEST(MacroError, AtSpanGivesEveryTreeThatSpan) {
  Sources src;
  TokenStream ts = src.lex("flavor");
  const Span at = ts.span(0);
  MacroError e = MacroError::at_span(at, "unknown flavor");
  TokenStream out = e.compile_error_tokens();
  EXPECT_EQ(out.count_trees(), kTreesPerMessage);
  EXPECT_EQ(out.size(), kTokensPerMessage);
  expect_message(out, 0, "unknown flavor", at, at);
  EXPECT_EQ(to_source(out), ":: core :: compile_error ! {\"unknown flavor\"}");
}

TEST(MacroError, SpanningTakesTheFirstAndLastTrees) {
  struct Case {
    std::string_view source;
    std::string_view start_text;  // what the path and `!` point at
    std::string_view end_text;    // what the braces and the literal point at
  };
  // The ends are trees, not tokens: for `f(x)` the end is the group `(x)` although the last token
  // in the flat stream is `x`, and `(a, b) c` starts with the whole group.
  const Case cases[] = {
      {"worker_threads = 10", "worker_threads", "10"},
      {"main", "main", "main"},
      {"#[test]", "#", "[test]"},
      {"crate::rt::Builder", "crate", "Builder"},
      {"(a, b) c", "(a, b)", "c"},
      {"f(x)", "f", "(x)"},
  };
  for (const Case& c : cases) {
    Sources src;
    TokenStream ts = src.lex(c.source);
    MacroError e = MacroError::spanning(ts, "message");
    ASSERT_EQ(e.messages().size(), 1u);
    const MacroErrorMessage& m = e.messages()[0];
    EXPECT_EQ(src.text_at(m.start_span), c.start_text) << c.source;
    EXPECT_EQ(src.text_at(m.end_span), c.end_text) << c.source;
    // The spans picked by `spanning` are passed on as the expected ones, so this also shows that
    // rendering uses them unchanged.
    expect_message(e.compile_error_tokens(), 0, "message", m.start_span, m.end_span);
  }
}

TEST(MacroError, SpanningASingleIdentifierGivesEqualSpans) {
  Sources src;
  TokenStream ts = src.lex("name");
  MacroError e = MacroError::spanning(ts, "bad name");
  EXPECT_EQ(e.messages()[0].start_span, ts.span(0));
  EXPECT_EQ(e.messages()[0].end_span, ts.span(0));
}

TEST(MacroError, SpanningNothingRendersAtTheCallSite) {
  // An empty stream has no first or last tree to point at, so both spans fall back to the call
  // site.
  MacroError e = MacroError::spanning(TokenStream{}, "empty");
  TokenStream out = e.compile_error_tokens();
  expect_message(out, 0, "empty", Span::call_site(), Span::call_site());
}

TEST(MacroError, SpanningARangeOfTreesLooksOnlyAtItsEnds) {
  Sources src;
  TokenStream ts = src.lex("a, flavor = \"x\", b");
  // Trees: a , flavor = "x" , b; the range covers `flavor = "x"`.
  MacroError e = MacroError::spanning(ts, TokenRange{2, 5}, "m");
  EXPECT_EQ(src.text_at(e.messages()[0].start_span), "flavor");
  EXPECT_EQ(src.text_at(e.messages()[0].end_span), "\"x\"");
  // The range is half-open, so 3 to 3 holds no tree. It falls back to the call site and does not
  // pick up token 3, the `=`.
  MacroError empty = MacroError::spanning(ts, TokenRange{3, 3}, "m");
  EXPECT_TRUE(empty.messages()[0].start_span.is_call_site());
  EXPECT_TRUE(empty.messages()[0].end_span.is_call_site());
}

TEST(MacroError, WithRangeKeepsItsPair) {
  Sources src;
  TokenStream ts = src.lex("start middle end");
  // Tokens 0 and 2 are `start` and `end`; the pair is taken as given.
  MacroError e = MacroError::with_range(ts.span(0), ts.span(2), "range");
  expect_message(e.compile_error_tokens(), 0, "range", ts.span(0), ts.span(2));
}

TEST(MacroError, TextReachesTheLiteralUnchanged) {
  // Quotes, backslashes and control characters would need escaping in source, but the token has to
  // hold them as they are.
  const std::string_view texts[] = {
      "plain",
      "with \"double quotes\"",
      "back\\slash \\n not a newline",
      "line\nbreak\r\tand tab",
      "unicode é 😀 \u200B",
      "",
  };
  for (std::string_view text : texts) {
    MacroError e = MacroError::at_span(Span::call_site(), Text(text));
    TokenStream out = e.compile_error_tokens();
    ASSERT_EQ(out.size(), kTokensPerMessage);
    EXPECT_EQ(out.literal_form(8), LiteralForm::StringValue);
    EXPECT_EQ(out.text(8), text);
    EXPECT_EQ(e.text(), text);
  }
}

TEST(MacroError, RenderingTwiceGivesEqualStreamsAndKeepsTheError) {
  Sources src;
  TokenStream ts = src.lex("worker_threads = 10");
  MacroError e = MacroError::spanning(ts, "`worker_threads` may not be 10");
  // Copied before the first rendering, so the copy can later show that it yields the same tokens
  // on its own.
  MacroError copy = e;
  TokenStream first = e.compile_error_tokens();
  TokenStream second = e.compile_error_tokens();
  // Rendering an lvalue must leave the error usable. The consuming call comes last in this test
  // because `e` is not to be relied on after the move.
  EXPECT_TRUE(same_tokens(first, second));
  EXPECT_EQ(e.text(), "`worker_threads` may not be 10");
  EXPECT_TRUE(same_tokens(copy.compile_error_tokens(), first));
  // The consuming form gives the same tokens.
  EXPECT_TRUE(same_tokens(std::move(e).compile_error_tokens(), first));
}

TEST(MacroError, RenderedMessagesFollowOneAnother) {
  Sources src;
  TokenStream ts = src.lex("first second");
  TokenStream out = src.lex("fn f() {}");
  // Taken before rendering, as the stream grows. `fn f() {}` has four tokens because both groups
  // are empty, so the messages start at 4 and 13.
  const uint32_t item_size = out.size();
  MacroError a = MacroError::at_span(ts.span(0), "one");
  MacroError b = MacroError::at_span(ts.span(1), "two");
  a.render_into(out);
  b.render_into(out);
  // `render_into` appends: 4 trees of the item and 8 for each message give 20.
  EXPECT_EQ(out.count_trees(), 4 + 2 * kTreesPerMessage);
  EXPECT_TRUE(out.is_ident(0, "fn"));
  expect_message(out, item_size, "one", ts.span(0), ts.span(0));
  expect_message(out, item_size + kTokensPerMessage, "two", ts.span(1), ts.span(1));
}

TEST(MacroError, RenderingOnAnotherThreadUsesItsCallSite) {
  Sources src;
  TokenStream ts = src.lex("worker_threads = 10");
  const MacroError e = MacroError::spanning(ts, "made here");
  TokenStream here = e.compile_error_tokens();
  TokenStream there;
  std::thread t([&] { there = e.compile_error_tokens(); });
  // The other thread writes `there`, so it must have finished before the stream is read.
  t.join();
  // Tokens 0 and 2 are `worker_threads` and `10`. On the thread that made the error these spans
  // are kept; on the other one the message text is the same but the call site replaces both.
  expect_message(here, 0, "made here", ts.span(0), ts.span(2));
  expect_message(there, 0, "made here", Span::call_site(), Span::call_site());
}

}  // namespace
}  // namespace syntax
