#include "syntax/token_stream.h"

#include <gtest/gtest.h>

#include "syntax/macro_error.h"

namespace syntax {
namespace {

TEST(TokenStream, GroupsRecordTheirEndAndSpans) {
  TokenStream ts;
  ts.push_ident("f", Span::from_handle(1));
  TokenIndex g = ts.open_group(Delimiter::Parenthesis, Span::from_handle(2), Span::from_handle(3),
                               Span::from_handle(4));
  ts.push_literal("1", Span::from_handle(5));
  ts.push_punct(',', Spacing::Alone, Span::from_handle(6));
  ts.close_group(g);
  ts.push_punct(';', Spacing::Alone, Span::from_handle(7));
  EXPECT_EQ(ts.group_end(g), 4u);
  EXPECT_EQ(ts.count_trees(), 3u);
  EXPECT_EQ(ts.open_span(g), Span::from_handle(3));
  EXPECT_EQ(ts.close_span(g), Span::from_handle(4));
  EXPECT_EQ(to_source(ts), "f (1 ,) ;");
}

TEST(MacroError, RendersEightTreesWithItsSpans) {
  TokenStream printed;
  printed.push_ident("worker_threads", Span::from_handle(1));
  printed.push_punct('=', Spacing::Alone, Span::from_handle(2));
  printed.push_literal("10", Span::from_handle(3));
  TokenStream out = MacroError::spanning(printed, "bad \"x\"").compile_error_tokens();
  EXPECT_EQ(to_source(out), ":: core :: compile_error ! {\"bad \\\"x\\\"\"}");
  EXPECT_EQ(out.count_trees(), 8u);
  for (TokenIndex i = 0; i < 7; ++i) EXPECT_EQ(out.span(i), Span::from_handle(1));
  EXPECT_EQ(out.span(7), Span::from_handle(3));
  EXPECT_EQ(out.span(8), Span::from_handle(3));
}

}  // namespace
}  // namespace syntax

namespace syntax {
namespace {

// f ( a «b c» ) d   with «» a group without delimiters
TokenStream sample() {
  TokenStream ts;
  ts.push_ident("f", Span::from_handle(1));
  TokenIndex paren = ts.open_group(Delimiter::Parenthesis, Span::from_handle(2),
                                   Span::from_handle(3), Span::from_handle(4));
  ts.push_ident("a", Span::from_handle(5));
  TokenIndex none = ts.open_group(Delimiter::None, Span::from_handle(6));
  ts.push_ident("b", Span::from_handle(7));
  ts.push_ident("c", Span::from_handle(8));
  ts.close_group(none);
  ts.close_group(paren);
  ts.push_ident("d", Span::from_handle(9));
  for (TokenIndex i = 0; i < ts.size(); ++i) ts.set_origin(i, i);
  return ts;
}

TEST(TokenStream, CopiesKeepTreesAndOrigins) {
  TokenStream from = sample();
  TokenStream out;
  out.append(from);
  EXPECT_TRUE(same_tokens(out, from));
  for (TokenIndex i = 0; i < out.size(); ++i) EXPECT_EQ(out.origin(i), from.origin(i));
}

TEST(TokenStream, RangesMayCutThroughInvisibleGroups) {
  TokenStream from = sample();
  TokenStream inner;
  // From inside the invisible group to the end of the parenthesis content: `c`.
  inner.append_range(from, 5, 6);
  EXPECT_EQ(to_source(inner), "c");
  TokenStream straddling;
  // `a` then the start of the invisible group's content, which is read through.
  straddling.append_range(from, 2, 5);
  EXPECT_EQ(to_source(straddling), "a b");
  EXPECT_EQ(straddling.size(), 2u);
}

TEST(TokenStream, GroupsThatLoseContentAreRebuiltWithTheirSpans) {
  TokenStream from = sample();
  syntax::Vec<bool> removed(from.size(), false);
  removed[4] = true;  // `b`
  TokenStream out;
  out.append_range_except(from, {0, from.size()}, removed);
  EXPECT_EQ(to_source(out), "f (a c) d");
  // The parenthesis and the invisible group lost content: new groups, same spans, no origin.
  EXPECT_EQ(out.origin(1), 0u);
  EXPECT_EQ(out.open_span(1), Span::from_handle(3));
  EXPECT_EQ(out.close_span(1), Span::from_handle(4));
  EXPECT_EQ(out.delimiter(3), Delimiter::None);
  EXPECT_EQ(out.origin(3), 0u);
  // Untouched tokens are still copies of their input trees.
  EXPECT_EQ(out.origin(0), from.origin(0));
  EXPECT_EQ(out.origin(4), from.origin(5));
}

}  // namespace
}  // namespace syntax
