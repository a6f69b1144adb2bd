/*
 * Checks declare_output_enum, which turns a group of N trees into an enum `Out` with one type
 * parameter and one variant per tree, a last variant `Disabled`, and an alias `Mask` for an
 * unsigned integer with at least one bit per branch. Inputs are built token by token, and most
 * results are compared with text from expected_source. Walks over the tokens check what that text
 * cannot show: spans, punct spacing and token kinds. Input that does not begin with a group, or
 * whose group has more than 64 trees, must give a stop message and no tokens.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/select/select.h"
#include "syntax/span.h"
#include "syntax/token_stream.h"

namespace vornix::select {
namespace {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::Span;
using syntax::TokenIndex;
using syntax::TokenKind;
using syntax::TokenStream;

// Spans that no generated token may carry: every input token gets one of these.
constexpr Span kInputSpan = Span::from_handle(7);

// A group holding `trees` underscores, as the `select!` macro passes its branch count.
TokenStream group_of(uint32_t trees, Delimiter delimiter = Delimiter::Parenthesis) {
  TokenStream ts;
  TokenIndex g = ts.open_group(delimiter, kInputSpan);
  for (uint32_t i = 0; i < trees; ++i) ts.push_ident("_", kInputSpan);
  ts.close_group(g);
  return ts;
}

// Spells the declaration with exactly the spaces that to_source prints. Two branches and `u8` give
// `pub (super) enum Out < _0 , _1 > {_0 (_0) , _1 (_1) , Disabled ,} pub (super) type Mask = u8
// ;`.
std::string expected_source(uint32_t branches, const std::string& mask) {
  std::string params;
  std::string variants;
  for (uint32_t i = 0; i < branches; ++i) {
    const std::string name = "_" + std::to_string(i);
    // Parameters are separated by commas, so the first gets none before it. Variants each end in a
    // comma, since `Disabled` always follows.
    params += i ? " , " : "";
    params += name;
    variants.append(name).append(" (").append(name).append(") , ");
  }
  // The space before `>` belongs to the last parameter. Without the condition, zero branches would
  // give two spaces in `< >`.
  return "pub (super) enum Out < " + params + (branches ? " " : "") + "> {" + variants +
         "Disabled ,} pub (super) type Mask = " + mask + " ;";
}

// Every token of the declaration belongs to the call site, and no punct is joined to the next.
void expect_call_site_alone(const TokenStream& ts) {
  // Indices run through group contents as well, so nested tokens are checked too. A group has
  // separate spans for its opening and closing delimiter.
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    EXPECT_TRUE(ts.span(i).is_call_site()) << "token " << i;
    if (ts.is_group(i)) {
      EXPECT_TRUE(ts.open_span(i).is_call_site()) << "token " << i;
      EXPECT_TRUE(ts.close_span(i).is_call_site()) << "token " << i;
    }
    if (ts.is_punct(i)) {
      EXPECT_EQ(ts.spacing(i), Spacing::Alone) << "token " << i;
    }
  }
}

TEST(DeclareOutputEnum, MaskWidthFollowsBranchCount) {
  struct Case {
    uint32_t branches;
    const char* mask;
  };
  // The counts sit on both sides of each change of width: 8 and 9, 16 and 17, 32 and 33, then the
  // limit of 64. Zero branches still need a type and get `u8`.
  const Case cases[] = {{0, "u8"},   {1, "u8"},   {8, "u8"},   {9, "u16"}, {16, "u16"},
                        {17, "u32"}, {32, "u32"}, {33, "u64"}, {64, "u64"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branches);
    Expansion e = declare_output_enum(group_of(c.branches));
    ASSERT_FALSE(e.stop.has_value()) << *e.stop;
    EXPECT_EQ(syntax::to_source(e.tokens), expected_source(c.branches, c.mask));
    expect_call_site_alone(e.tokens);
  }
}

TEST(DeclareOutputEnum, ThreeBranchesTreeByTree) {
  Expansion e = declare_output_enum(group_of(3));
  ASSERT_FALSE(e.stop.has_value());
  const TokenStream& ts = e.tokens;
  // The 19 top-level trees of the declaration, each by kind, delimiter and content.
  struct Tree {
    TokenKind kind;
    const char* text;  // identifier or punct; for groups the content's source
    // Only the group rows set this; the default lets the other rows leave it out.
    Delimiter delimiter = Delimiter::None;
  };
  const Tree trees[] = {
      {TokenKind::Ident, "pub"},
      {TokenKind::Group, "super", Delimiter::Parenthesis},
      {TokenKind::Ident, "enum"},
      {TokenKind::Ident, "Out"},
      {TokenKind::Punct, "<"},
      {TokenKind::Ident, "_0"},
      {TokenKind::Punct, ","},
      {TokenKind::Ident, "_1"},
      {TokenKind::Punct, ","},
      {TokenKind::Ident, "_2"},
      {TokenKind::Punct, ">"},
      {TokenKind::Group, "_0 (_0) , _1 (_1) , _2 (_2) , Disabled ,", Delimiter::Brace},
      {TokenKind::Ident, "pub"},
      {TokenKind::Group, "super", Delimiter::Parenthesis},
      {TokenKind::Ident, "type"},
      {TokenKind::Ident, "Mask"},
      {TokenKind::Punct, "="},
      {TokenKind::Ident, "u8"},
      {TokenKind::Punct, ";"},
  };
  TokenIndex i = 0;
  for (const Tree& t : trees) {
    SCOPED_TRACE(t.text);
    ASSERT_LT(i, ts.size());
    ASSERT_EQ(ts.kind(i), t.kind);
    switch (t.kind) {
      case TokenKind::Group:
        EXPECT_EQ(ts.delimiter(i), t.delimiter);
        // The content starts right after the group's own token and ends before group_end, so the
        // delimiters are not part of the text.
        EXPECT_EQ(syntax::to_source(ts, i + 1, ts.group_end(i)), t.text);
        break;
      case TokenKind::Punct:
        EXPECT_EQ(std::string(1, ts.punct_char(i)), t.text);
        break;
      default:
        EXPECT_EQ(ts.text(i), t.text);
        EXPECT_FALSE(ts.is_raw_ident(i));
    }
    // Steps over a whole group at once: from `(super)` at index 1 to `enum` at index 3, past the
    // `super` inside.
    i = ts.next_tree(i);
  }
  // Nothing may follow the last expected tree.
  EXPECT_EQ(i, ts.size());
}

TEST(DeclareOutputEnum, AnyDelimiterCounts) {
  for (Delimiter d :
       {Delimiter::Parenthesis, Delimiter::Brace, Delimiter::Bracket, Delimiter::None}) {
    SCOPED_TRACE(static_cast<int>(d));
    Expansion e = declare_output_enum(group_of(2, d));
    ASSERT_FALSE(e.stop.has_value());
    EXPECT_EQ(syntax::to_source(e.tokens), expected_source(2, "u8"));
  }
}

TEST(DeclareOutputEnum, CountsTopLevelTreesOfTheFirstGroupOnly) {
  // `((x y) z, "s") _ _`: a nested group, an identifier, a punct and a literal count one each;
  // the trees after the first group are ignored.
  TokenStream ts;
  TokenIndex outer = ts.open_group(Delimiter::Parenthesis, kInputSpan);
  TokenIndex inner = ts.open_group(Delimiter::Parenthesis, kInputSpan);
  ts.push_ident("x", kInputSpan);
  ts.push_ident("y", kInputSpan);
  // Closed before `z` is pushed, so that `z` counts for the outer group while `x` and `y` do not.
  ts.close_group(inner);
  ts.push_ident("z", kInputSpan);
  ts.push_punct(',', Spacing::Alone, kInputSpan);
  ts.push_literal("\"s\"", kInputSpan);
  ts.close_group(outer);
  ts.push_ident("_", kInputSpan);
  TokenIndex trailing = ts.open_group(Delimiter::Bracket, kInputSpan);
  // Seventy trees are over the limit of 64, so counting this group would end in a stop rather than
  // a slightly different enum.
  for (int i = 0; i < 70; ++i) ts.push_ident("_", kInputSpan);
  ts.close_group(trailing);

  Expansion e = declare_output_enum(std::move(ts));
  ASSERT_FALSE(e.stop.has_value());
  // Four trees: the inner group, `z`, the comma and the literal. Counting every token inside the
  // outer group would give six.
  EXPECT_EQ(syntax::to_source(e.tokens), expected_source(4, "u8"));
}

TEST(DeclareOutputEnum, NamesAreDecimalWithoutLeadingZeros) {
  // Eleven is the smallest count with a two-digit name, `_10`. The searched fragments are written
  // out by hand, so this check does not lean on the numbering in expected_source.
  Expansion e = declare_output_enum(group_of(11));
  ASSERT_FALSE(e.stop.has_value());
  const std::string source(syntax::to_source(e.tokens));
  EXPECT_NE(source.find("_8 , _9 , _10 >"), std::string::npos) << source;
  EXPECT_NE(source.find("_9 (_9) , _10 (_10) , Disabled"), std::string::npos) << source;
  EXPECT_EQ(source.find("_09"), std::string::npos) << source;
}

TEST(DeclareOutputEnum, StopsOnUnusableInput) {
  TokenStream underscores;
  for (int i = 0; i < 3; ++i) underscores.push_ident("_", kInputSpan);
  TokenStream punct;
  punct.push_punct('#', Spacing::Alone, kInputSpan);
  TokenStream literal;
  literal.push_literal("3", kInputSpan);
  TokenStream literal_then_group;
  literal_then_group.push_literal("3", kInputSpan);
  // A valid group of two follows the literal, which shows that the first token decides and no
  // later group is looked for.
  literal_then_group.append(group_of(2));

  struct Case {
    const char* name;
    TokenStream input;
    const char* message;
  };
  // Not const, because the loop moves each stream out of its case. 65 is the first count past the
  // limit, and it has its own message whatever the delimiter.
  Case cases[] = {
      {"empty", TokenStream{}, "unexpected macro input"},
      {"identifiers", std::move(underscores), "unexpected macro input"},
      {"punct", std::move(punct), "unexpected macro input"},
      {"literal", std::move(literal), "unexpected macro input"},
      {"group not first", std::move(literal_then_group), "unexpected macro input"},
      {"65 branches", group_of(65), "up to 64 branches supported"},
      {"65 in braces", group_of(65, Delimiter::Brace), "up to 64 branches supported"},
      {"1000 branches", group_of(1000), "up to 64 branches supported"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expansion e = declare_output_enum(std::move(c.input));
    // Must hold before the next check reads the message through `*e.stop`.
    ASSERT_TRUE(e.stop.has_value());
    EXPECT_EQ(*e.stop, c.message);
    // A stop comes with no partial declaration.
    EXPECT_TRUE(e.tokens.empty());
  }
}

}  // namespace
}  // namespace vornix::select
