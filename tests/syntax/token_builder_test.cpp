/*
 * Checks that templates written as text come out as the right tokens, spacing and spans. A builder
 * is bound to an output stream and one span, template text is chained with streams and literals
 * that fill its holes, and the stream is then inspected. A group opened in one call may be closed
 * in a later one, and the depth returns to zero once all are closed.
 */
#include "syntax/token_builder.h"

#include <gtest/gtest.h>

namespace syntax {
namespace {

TEST(TokenBuilder, TemplatesReadLikeTheCodeTheyWrite) {
  TokenStream path;
  path.push_ident("rt", Span::from_handle(9));
  TokenStream out;
  TokenBuilder b(out, Span::from_handle(1));
  b.q("use ").stream(path).q("::runtime::Builder; f(").usize_literal(2, Span::call_site());
  b.q(", ").boolean(true, Span::call_site()).q(", ").string("a\"b", Span::from_handle(2));
  b.q(") >> x");
  EXPECT_EQ(to_source(out), "use rt :: runtime :: Builder ; f (2usize , true , \"a\\\"b\") >> x");
  EXPECT_EQ(b.depth(), 0u);
  // The hole keeps its span; template tokens carry the builder's.
  EXPECT_EQ(out.span(1), Span::from_handle(9));
  EXPECT_EQ(out.span(0), Span::from_handle(1));
}

TEST(TokenBuilder, OnlyPathSeparatorsAndShiftsAreJoint) {
  TokenStream out;
  TokenBuilder(out).q(":: >> -> => & mut 'a");
  std::string spacing;
  for (TokenIndex i = 0; i < out.size(); ++i) {
    if (out.is_punct(i)) spacing += out.spacing(i) == Spacing::Joint ? 'J' : 'A';
  }
  // "::" JA, ">>" JA, "->" AA, "=>" AA, "&" A, "'" of a lifetime J.
  EXPECT_EQ(spacing, "JAJAAAAAAJ");
}

TEST(TokenBuilder, GroupsMaySpanSeveralCalls) {
  TokenStream inner;
  inner.push_ident("body", Span::from_handle(3));
  TokenStream out;
  TokenBuilder b(out, Span::from_handle(4));
  b.q("let x = {").stream(inner).q("};");
  ASSERT_TRUE(out.is_group(3));
  // `let`, `x` and `=` take indices 0 to 2, the brace 3 and `body` 4, so the end is 5.
  EXPECT_EQ(out.group_end(3), 5u);
  EXPECT_EQ(out.delimiter(3), Delimiter::Brace);
  EXPECT_EQ(out.open_span(3), Span::from_handle(4));
  EXPECT_EQ(to_source(out), "let x = {body} ;");
}

}  // namespace
}  // namespace syntax
