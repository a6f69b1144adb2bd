/*
 * Checks that `ref` and `mut` are taken out of a pattern's bindings at three levels:
 * clean_pattern_macro on a token stream, the same macro called through the macro table, and
 * clean_pattern on a syntax tree. The token tests lex Rust source, run the macro and compare the
 * printed result with expected source. A second comparison walks input and output side by side,
 * because printed text says nothing about spans. The deep tests count tokens or flags instead, on
 * nesting of 20,000 levels and more.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "src/lib.h"
#include "src/select/select.h"
#include "syntax/ast.h"
#include "syntax/lexer.h"
#include "syntax/token_stream.h"
#include "tests/syntax/sources.h"

namespace vornix::select {
namespace {

using syntax::Delimiter;
using syntax::TokenIndex;
using syntax::TokenStream;

using syntax::testing::Sources;

// Compares two tokens after their kinds match, since each kind has its own accessors. A group is
// compared by its delimiter and its two bracket spans, not its content: the caller reaches the
// content as tokens of their own. Identifiers and literals go by text.
bool same_leaf(const TokenStream& a, TokenIndex i, const TokenStream& b, TokenIndex j) {
  if (a.kind(i) != b.kind(j)) return false;
  switch (a.kind(i)) {
    case syntax::TokenKind::Group:
      return a.delimiter(i) == b.delimiter(j) && a.open_span(i) == b.open_span(j) &&
             a.close_span(i) == b.close_span(j);
    case syntax::TokenKind::Punct:
      return a.punct_char(i) == b.punct_char(j) && a.spacing(i) == b.spacing(j);
    default:
      return a.text(i) == b.text(j);
  }
}

// The output is the input less some `ref` and `mut` keywords: every output token is an input
// token (same kind, text, spacing and spans), in the input's order, and every input token left
// out is one of those keywords.
void expect_input_less_binding_modes(const TokenStream& input, const TokenStream& output) {
  TokenIndex in = 0;
  for (TokenIndex out = 0; out < output.size(); ++out, ++in) {
    // Spans align the two streams. For `ref mut x` against `x`, the output's only span is that of
    // `x`, so the loop checks tokens 0 and 1 as dropped keywords and stops at 2.
    while (in < input.size() && input.span(in) != output.span(out)) {
      EXPECT_TRUE(input.is_ident(in, "ref") || input.is_ident(in, "mut"))
          << "dropped token " << in << " of " << syntax::to_source(input);
      ++in;
    }
    // A failed ASSERT returns from this helper, so same_leaf does not index past the end of the
    // input.
    ASSERT_LT(in, input.size()) << "output token " << out << " is not from the input, in order";
    EXPECT_TRUE(same_leaf(input, in, output, out)) << "output token " << out;
  }
  // Tokens after the last match were dropped too. With an empty output, this loop checks the whole
  // input.
  for (; in < input.size(); ++in) {
    EXPECT_TRUE(input.is_ident(in, "ref") || input.is_ident(in, "mut"));
  }
}

TEST(CleanPattern, DropsBindingModesThatTheWalkReaches) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // A tuple or a call's arguments are entered, but a pattern merely in parentheses is not: `(ref
  // a,)` loses its `ref`, while `Some((ref kept))` keeps it and `&mut (ref x)` loses only the
  // reference's own `mut`. A raw `r#ref` is a name and stays.
  const Case cases[] = {
      {"ref mut x", "x"},
      {"mut x", "x"},
      {"ref x", "x"},
      {"ref r#type", "r#type"},
      {"mut r#ref", "r#ref"},
      {"ref a @ ref b @ ref c", "a @ b @ c"},
      {"Some(ref v)", "Some(v)"},
      {"Foo::Bar(ref mut inner, _)", "Foo::Bar(inner, _)"},
      {"(ref a, mut b)", "(a, b)"},
      {"(ref a,)", "(a,)"},
      {"(ref a, .., ref b)", "(a, .., b)"},
      {"Foo::<u8>(ref x)", "Foo::<u8>(x)"},
      {"(ref x,)", "(x,)"},
      {"&mut x", "& x"},
      {"&(ref a, ref b)", "&(a, b)"},
      {"&mut &mut x", "& & x"},
      {"&mut (ref x)", "&(ref x)"},
      {"S { ref a, b: mut c, .. }", "S { a, b: c, .. }"},
      {"S { ref a }", "S { a }"},
      {"S { 0: ref a }", "S { 0: a }"},
      {"S { #[a] ref x }", "S { #[a] x }"},
      {"S { ref mut a, .. }", "S { a, .. }"},
      {"[ref a, ref mut b @ ..]", "[a, b @ ..]"},
      {"[ref first, .., mut last]", "[first, .., last]"},
      {"ref x @ Some(ref y)", "x @ Some(y)"},
      {"ref mut n @ 1..=5", "n @ 1..=5"},
      {"Some(ref a | ref b)", "Some(a | b)"},
      {"[ref a | mut a]", "[a | a]"},
      {"(Some(ref v) | None,)", "(Some(v) | None,)"},
      {"Some(S { x: (ref y, mut z) })", "Some(S { x: (y, z) })"},
      {"Some((ref kept))", "Some((ref kept))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Sources src;
    TokenStream input = src.lex(c.input);
    TokenStream output = clean_pattern_macro(input);
    // Both sides go through the lexer and to_source, so the expected text is compared as tokens
    // are printed, not as it was typed.
    EXPECT_EQ(syntax::to_source(output), syntax::to_source(src.lex(c.expected)));
    expect_input_less_binding_modes(input, output);
  }
}

// Input that is not exactly one pattern, and patterns without a binding mode the walk reaches,
// come back token for token with their spans.
TEST(CleanPattern, OtherInputComesBackUnchanged) {
  // One token too many is enough: `Some(ref x),` keeps its `ref` because of the final comma.
  // Alternatives at the top level also come back whole, although `Some(ref a | ref b)` is cleaned.
  const char* const cases[] = {
      "",
      "x y",
      "ref a | ref b",
      "Ok(ref mut a) | Err(ref mut a)",
      "| ref a",
      "ref a |",
      "Some(ref x),",
      "ref",
      "ref mut",
      "&mut",
      "ref x if x",
      "(ref x)",
      "(Some(ref v) | None)",
      "m!(ref x)",
      "_",
      "None",
      "1..=5",
      "-1",
      "\"text\"",
      "Some(x)",
      "S { a, b: c, .. }",
      "..",
      "(..)",
      "()",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Sources src;
    TokenStream input = src.lex(text);
    TokenStream output = clean_pattern_macro(input);
    EXPECT_TRUE(syntax::same_tokens(output, input)) << syntax::to_source(output);
  }
}

// A `$p:pat` fragment reaches the macro inside a group without delimiters; the group stays.
TEST(CleanPattern, KeepsAGroupWithoutDelimitersAroundThePattern) {
  Sources src;
  TokenStream pattern = src.lex("Some(ref mut v)");
  TokenStream input;
  // Source text has no spelling for this delimiter, so the group is built by hand. The index from
  // open_group must be kept for close_group once the content is appended.
  TokenIndex group = input.open_group(Delimiter::None, pattern.span(0));
  input.append(pattern);
  input.close_group(group);

  TokenStream output = clean_pattern_macro(input);
  ASSERT_GT(output.size(), 0u);
  ASSERT_TRUE(output.is_group(0));
  EXPECT_EQ(output.delimiter(0), Delimiter::None);
  // A group's end is the index after its content, so it has to shrink with the removed tokens: six
  // tokens go in, four come out, and the end must be 4.
  EXPECT_EQ(output.group_end(0), output.size());
  EXPECT_EQ(syntax::to_source(output, 1, output.size()), syntax::to_source(src.lex("Some(v)")));
  expect_input_less_binding_modes(input, output);
}

// Finds the macro by name and passes expand its index with an array of one stream. The parameter
// is taken by value, so a caller that passes a variable keeps its own stream.
Expansion clean_through_table(TokenStream input) {
  std::array<TokenStream, 1> inputs{std::move(input)};
  return vornix::expand(static_cast<uint32_t>(vornix::find_macro("select_priv_clean_pattern")),
                        inputs);
}

TEST(CleanPattern, ThroughTheMacroTable) {
  Sources src;
  Expansion e = clean_through_table(src.lex("(ref a, Some(mut b))"));
  // The message is read only if the assertion fails, which is when `stop` holds a value.
  ASSERT_FALSE(e.stop.has_value()) << *e.stop;
  EXPECT_EQ(syntax::to_source(e.tokens), syntax::to_source(src.lex("(a, Some(b))")));

  // No input at all is a success with no tokens, not a stop.
  e = clean_through_table(TokenStream{});
  ASSERT_FALSE(e.stop.has_value()) << *e.stop;
  EXPECT_TRUE(e.tokens.empty());
}

// Deep patterns are parsed and walked without running out of stack.
TEST(CleanPattern, DeepNesting) {
  constexpr int kDepth = 20000;
  std::string references;
  std::string tuples;
  for (int i = 0; i < kDepth; ++i) {
    references += "&mut ";
    tuples += "(";
  }
  tuples += "ref x";
  // The comma makes each level a tuple of one element. With bare parentheses the walk would not
  // reach the `ref` in the middle.
  for (int i = 0; i < kDepth; ++i) tuples += ",)";

  Sources src;
  Expansion e = clean_through_table(src.lex(references + "x"));
  ASSERT_FALSE(e.stop.has_value()) << *e.stop;
  // The input has 2 * 20000 + 1 tokens and loses one `mut` per level, which leaves 20,000 `&` and
  // the final `x` at index 20000.
  ASSERT_EQ(e.tokens.size(), static_cast<uint32_t>(kDepth + 1));
  for (TokenIndex i = 0; i < kDepth; ++i) ASSERT_TRUE(e.tokens.is_punct(i, '&')) << i;
  EXPECT_TRUE(e.tokens.is_ident(kDepth, "x"));

  TokenStream input = src.lex(tuples);
  e = clean_through_table(input);
  ASSERT_FALSE(e.stop.has_value()) << *e.stop;
  // One token fewer, and the innermost binding lost its `ref`.
  ASSERT_EQ(e.tokens.size(), input.size() - 1);
  // The groups take indices 0 to 19999, so `x` moves into the place where `ref` stood.
  EXPECT_TRUE(e.tokens.is_ident(kDepth, "x"));
}

// The walk itself keeps its own worklist: a chain of a million reference patterns, built
// without the parser, is cleaned on an ordinary stack.
TEST(CleanPattern, WalkNeedsNoStackPerLevel) {
  constexpr uint32_t kDepth = 1000000;
  syntax::Ast ast;
  ast.pats.reserve(kDepth + 1);
  // Node i is `&mut <node i + 1>` with its `mut` at token 2i + 1; the last is `ref mut x`.
  for (uint32_t i = 0; i < kDepth; ++i) {
    syntax::PatNode node{};
    node.kind = syntax::PatKind::Reference;
    node.mutability = 2 * i + 1;
    // This handle names a node that is added only in the next round, so nodes must be added in
    // order, with the leaf last.
    node.sub = syntax::PatId{i + 1};
    ast.pats.add(node);
  }
  syntax::PatNode leaf{};
  leaf.kind = syntax::PatKind::Ident;
  // The references use two tokens each, 0 to 1999999, so the leaf's `ref`, `mut` and `x` are
  // tokens 2000000 to 2000002.
  constexpr TokenIndex kLeafRef = 2 * kDepth;
  leaf.by_ref = kLeafRef;
  leaf.mutability = kLeafRef + 1;
  leaf.ident = kLeafRef + 2;
  ast.pats.add(leaf);

  // One flag per token; the three extra flags make room for the leaf's tokens.
  syntax::Vec<bool> removed(kLeafRef + 3, false);
  clean_pattern(ast, syntax::PatId{0}, removed);
  for (uint32_t i = 0; i < kDepth; ++i) {
    ASSERT_TRUE(removed[(2 * i) + 1]) << i;
    ASSERT_FALSE(removed[2 * i]) << i;
    // Marking the token is not enough: the node must also forget its `mut`, so that tree and flags
    // agree.
    ASSERT_EQ(ast.pats[syntax::PatId{i}].mutability, syntax::kNoToken);
  }
  EXPECT_TRUE(removed[kLeafRef]);
  EXPECT_TRUE(removed[kLeafRef + 1]);
  EXPECT_FALSE(removed[kLeafRef + 2]);
  EXPECT_EQ(ast.pats[syntax::PatId{kDepth}].by_ref, syntax::kNoToken);
}

}  // namespace
}  // namespace vornix::select
