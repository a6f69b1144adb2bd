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
