/*
 * Runs source text through `lex` and checks the tokens, spans or error that come back. Most tests
 * go through `lex_described`, which flattens the resulting stream into one line of words, so that
 * a table of source and expected text covers kinds, spelling, spacing and nesting at once. Tests
 * about positions pass in a `SourceMap` instead, and turn the handle in a token's span back into a
 * byte range or a line and column. The error tests read message, line, column and offset, and the
 * last group covers extreme depth, random input and a full rendering of a realistic item.
 */
#include "syntax/lexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/literal.h"
#include "syntax/token_stream.h"

namespace syntax {
namespace {

// One word per token: `id:x`, `lit:1u8`, `p:+` (alone), `pj:+` (joint), and the delimiters of
// groups around their content.
std::string describe(const TokenStream& ts) {
  std::string out;
  // Groups still open, innermost last, as the index just past their content and the character that
  // closes them. The stream is flat: a group is one token, its content follows directly, and no
  // token stands for the closing delimiter, so the closer has to be remembered here.
  std::vector<std::pair<TokenIndex, char>> open;
  auto word = [&out](std::string_view w) {
    if (!out.empty()) out.push_back(' ');
    out += w;
  };
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    // Runs before the token at `i` is described, and loops because several groups can end at the
    // same index. In `[(x)] y` the tokens are `[`, `(`, `x`, `y`; both groups end at 3, so `)` and
    // then `]` are written before `y`.
    while (!open.empty() && open.back().first == i) {
      word(std::string(1, open.back().second));
      open.pop_back();
    }
    switch (ts.kind(i)) {
      case TokenKind::Ident:
        word("id:" + std::string(ts.text(i)));
        break;
      case TokenKind::Literal:
        word("lit:" + std::string(ts.text(i)));
        break;
      case TokenKind::Punct:
        // Converting the prefix to `std::string` first matters: adding a `char` to a bare string
        // literal would be pointer arithmetic, not concatenation.
        word(std::string(ts.spacing(i) == Spacing::Joint ? "pj:" : "p:") + ts.punct_char(i));
        break;
      case TokenKind::Group: {
        static constexpr char kOpen[] = {'(', '{', '[', '?'};
        static constexpr char kClose[] = {')', '}', ']', '?'};
        // The enum's numeric value indexes both tables, so their order has to follow the
        // declaration order of `Delimiter`. The `?` entries stand for a group without visible
        // delimiters.
        const auto d = static_cast<int>(ts.delimiter(i));
        word(std::string(1, kOpen[d]));
        open.emplace_back(ts.group_end(i), kClose[d]);
        break;
      }
    }
  }
  // Groups that reach the end of the stream have an end index equal to `size()`, which the loop
  // above does not visit, so they are closed here from the inside out.
  while (!open.empty()) {
    word(std::string(1, open.back().second));
    open.pop_back();
  }
  return out;
}

std::string lex_described(std::string_view src) {
  LexResult r = lex(src);
  // An error takes the place of the token text. A table case that unexpectedly fails to lex
  // therefore shows the lexer's message in the mismatch.
  if (r.error) return "error: " + std::string(r.error->message);
  return describe(r.tokens);
}

// Both members are views, so the text behind them has to outlive the check. String literals do;
// strings built at run time must be kept in locals of the calling test.
struct Case {
  std::string_view source;
  std::string_view expected;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(lex_described(c.source), c.expected) << "source: " << c.source;
  }
}

// --- Literals ------------------------------------------------------------------------------------

TEST(Lexer, EveryLiteralKindKeepsItsExactText) {
  // Entries are complete literals, suffix included, and each has to come back as one token with
  // its text unchanged. Ordinary strings are spelled as C++ raw strings where possible, so that
  // backslashes reach the lexer as written; the custom cases with real line breaks need escaped
  // C++ strings.
  const std::vector<std::string_view> literals = {
      // strings and their escapes
      R"("")",
      R"("plain")",
      R"("\n\r\t\\\0\'\"")",
      R"("\x00\x7F")",
      R"("\u{0}\u{1F600}\u{10FFFF}\u{1_F6_00}")",
      "\"line \\\n    continued\"",
      "\"two\nlines\"",
      R"("é€😀")",
      R"("suffix"sfx)",
      // raw strings
      R"(r"")",
      R"(r"a\b")",
      R"(r#"a "quoted" b"#)",
      R"(r##"a "# b"##)",
      R"(r###""##"###)",
      // bytes and byte strings
      R"(b'x')",
      R"(b'\'')",
      R"(b'\xFF')",
      R"(b'\0')",
      R"(b"bytes\xFF\n")",
      R"(br"raw\bytes")",
      R"(br#"raw "bytes""#)",
      // C strings
      R"(c"hello")",
      R"(c"\xFF\u{1F600}é")",
      R"(cr"raw")",
      R"(cr#"raw "c""#)",
      // characters
      "'a'",
      "'\\n'",
      "'\\''",
      "'\"'",
      "'\\u{1F600}'",
      "'😀'",
      "'\\x7F'",
      "'€'",
      "'a'suffix",
      // integers
      "0",
      "123",
      "1_000_000",
      "0x1F",
      "0xdead_BEEF",
      "0o777",
      "0b1010_1010",
      "42u8",
      "7i128",
      "3usize",
      "0xffu8",
      "0b1i64",
      "1_u32",
      "0_",
      // floats
      "1.0",
      "1.",
      "0.5",
      "1e10",
      "1E10",
      "1.5E-3f64",
      "1e+7",
      "2.5e-3_f32",
      "2f32",
      "1_000.000_1",
      "1e1_0",
  };
  for (std::string_view lit : literals) {
    LexResult r = lex(lit);
    // The streamed part is evaluated only when the assertion fails, so `r.error->message` is not
    // read from an empty optional.
    ASSERT_FALSE(r.error.has_value()) << lit << ": " << r.error->message;
    // One token in total is the stronger half of the check: a lexer that stopped early on `1e+7`
    // or `1_000.000_1` would still give a literal first, but with more tokens after it.
    ASSERT_EQ(r.tokens.size(), 1u) << lit << " -> " << describe(r.tokens);
    EXPECT_TRUE(r.tokens.is_literal(0)) << lit;
    EXPECT_EQ(r.tokens.text(0), lit);
    // `Source` means that the text is the spelling, quotes and escapes included. Without a
    // `SourceMap` argument the test can look at the tokens but not resolve their spans.
    EXPECT_EQ(r.tokens.literal_form(0), LiteralForm::Source);
  }
}

TEST(Lexer, LineBreaksInLiteralsReadAsLineFeeds) {
  // CR LF becomes a single LF inside literal text, in raw strings too. In the last case the
  // backslash and the indentation after the line break stay, because the token keeps the spelling
  // and does not apply the continuation.
  check_cases({
      {"\"a\r\nb\"", "lit:\"a\nb\""},
      {"r#\"a\r\n\r\nb\"#", "lit:r#\"a\n\nb\"#"},
      {"b\"cont\\\r\n  x\"", "lit:b\"cont\\\n  x\""},
  });
}

TEST(Lexer, NumbersSplitWhereTheCompilerSplitsThem) {
  // A dot belongs to the number unless another dot or the start of an identifier follows. So
  // `1..2` gives `1`, two dots and `2`, while `(1.)` keeps the dot in the literal. A second dot
  // ends the number: `1.0.1` is `1.0`, `.`, `1`. In `x.0.1` the number starts after the first dot,
  // which makes `0.1` one float. A minus sign is punctuation of its own.
  check_cases({
      {"1..2", "lit:1 pj:. p:. lit:2"},
      {"1..=2", "lit:1 pj:. pj:. p:= lit:2"},
      {"1.foo", "lit:1 p:. id:foo"},
      {"1.0.1", "lit:1.0 p:. lit:1"},
      {"x.0.1", "id:x p:. lit:0.1"},
      {"1.e3", "lit:1 p:. id:e3"},
      {"1._x", "lit:1 p:. id:_x"},
      {"-5", "p:- lit:5"},
      {"-1.5e3", "p:- lit:1.5e3"},
      {"0x1.foo", "lit:0x1 p:. id:foo"},
      {"1f32.max", "lit:1f32 p:. id:max"},
      {"(1.)", "( lit:1. )"},
      {"1 .2", "lit:1 p:. lit:2"},
  });
}

// --- Identifiers, lifetimes, punctuation ---------------------------------------------------------

TEST(Lexer, IdentifiersAndKeywords) {
  // The last rows follow canonical composition. In `o`, U+0302, U+0323 the mark of lower class,
  // U+0323, moves forward, and both then join into U+1ED9. With two U+0301 after `a` the first
  // joins to U+00E1 and the second stays, as no composed form exists for that pair. The `r#`
  // prefix survives normalization of the name behind it.
  check_cases({
      {"fn main", "id:fn id:main"},
      {"_ _x x_ a1", "id:_ id:_x id:x_ id:a1"},
      {"r#fn r#match r#foo", "id:r#fn id:r#match id:r#foo"},
      {"r #foo", "id:r p:# id:foo"},
      {"über naïve 変数 Σ", "id:über id:naïve id:変数 id:Σ"},
      {"a\u00B7b", "id:a\u00B7b"},  // a middle dot continues an identifier
      {"b c br cr", "id:b id:c id:br id:cr"},
      {"self Self crate super", "id:self id:Self id:crate id:super"},
      // identifiers are read in NFC; lifetimes are not
      {"e\u0301 r#e\u0301", "id:\u00E9 id:r#\u00E9"},
      {"\u212Bngstr\u00F6m", "id:\u00C5ngstr\u00F6m"},
      {"\u1100\u1161\u11A8", "id:\uAC01"},
      {"a\u0301\u0301", "id:\u00E1\u0301"},
      {"o\u0302\u0323", "id:\u1ED9"},
      {"'e\u0301", "pj:' id:e\u0301"},
  });
}

// A run of marks longer than the few that text usually carries is ordered the same way: stably
// by class (below-marks 220 before above-marks 230), and the first of each class that can join
// the starter does.
TEST(Lexer, LongRunsOfMarksAreReadInNfc) {
  // The input is `a` and 80 marks. Sorted, 40 marks of class 220 come first, alternating U+0323
  // and U+0316, then 40 of class 230, alternating U+0302 and U+0301. The first U+0323 and the
  // first U+0302 join `a` to give U+1EAD, which leaves 78 marks.
  std::string input = "a";
  for (int i = 0; i < 20; ++i) input += "\u0302\u0323\u0301\u0316";
  // Once the first U+0323 has joined, the run of class 220 starts with its U+0316, followed by the
  // 19 remaining pairs.
  std::string expected = "id:\u1EAD\u0316";
  for (int i = 0; i < 19; ++i) expected += "\u0323\u0316";
  // The same happens in class 230: the first U+0302 is gone into the starter, so its U+0301 leads,
  // and 19 pairs follow.
  expected += "\u0301";
  for (int i = 0; i < 19; ++i) expected += "\u0302\u0301";
  // `input` and `expected` are locals that live past this call, which the views in `Case` depend
  // on.
  check_cases({{input, expected}});
}

TEST(Lexer, LifetimesAndCharactersAreToldApart) {
  // An apostrophe starts a character when a closing one follows a single character or an escape;
  // otherwise a name after it makes a lifetime. `'a'` is thus one literal and `'a` two tokens. The
  // apostrophe of a lifetime is marked joint although an identifier follows it, which is what ties
  // the two together.
  check_cases({
      {"'a", "pj:' id:a"},
      {"'static", "pj:' id:static"},
      {"'_", "pj:' id:_"},
      {"'r#a", "pj:' id:r#a"},
      {"'a'", "lit:'a'"},
      {"'a' 'b", "lit:'a' pj:' id:b"},
      {"&'a str", "p:& pj:' id:a id:str"},
      {"<'a, 'b: 'a>", "p:< pj:' id:a p:, pj:' id:b p:: pj:' id:a p:>"},
      {"'\\n'", "lit:'\\n'"},
      {"'\\''", "lit:'\\''"},
      {"'\\u{1F600}'", "lit:'\\u{1F600}'"},
      {"' '", "lit:' '"},
      {"'1'", "lit:'1'"},
      {"'é'", "lit:'é'"},
      {"'é", "pj:' id:é"},
      {"'label: loop { break 'label; }",
       "pj:' id:label p:: id:loop { id:break pj:' id:label p:; }"},
      {"f::<'a>()", "id:f pj:: pj:: p:< pj:' id:a p:> ( )"},
  });
}

TEST(Lexer, PunctuationIsJointOnlyBeforeMorePunctuation) {
  check_cases({
      {"a += b", "id:a pj:+ p:= id:b"},
      {"x::y", "id:x pj:: p:: id:y"},
      {">>=", "pj:> pj:> p:="},
      {"a->b", "id:a pj:- p:> id:b"},
      {"= =", "p:= p:="},
      {"!x", "p:! id:x"},
      {"&&x", "pj:& p:& id:x"},
      {"#[a]", "p:# [ id:a ]"},
      {"#![a]", "pj:# p:! [ id:a ]"},
      {"$crate", "p:$ id:crate"},
      {"a?;", "id:a pj:? p:;"},
      {"@~^%|", "pj:@ pj:~ pj:^ pj:% p:|"},
      {"+()", "p:+ ( )"},
      {"+'a", "p:+ pj:' id:a"},
      {"-\"s\"", "p:- lit:\"s\""},
      {"+// comment\n+", "p:+ p:+"},
      {"+/* comment */+", "p:+ p:+"},
      {"+/", "pj:+ p:/"},
      {"/=", "pj:/ p:="},
      {";", "p:;"},
  });
}

TEST(Lexer, WhitespaceAndComments) {
  check_cases({
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"a\u0085b\u200Ec\u2028d", "id:a id:b id:c id:d"},
      {"a // comment\nb", "id:a id:b"},
      {"a /* one /* two */ still */ b", "id:a id:b"},
      {"/* /* /* */ */ */x", "id:x"},
      {"/**/ x", "id:x"},
      {"/***/ x", "id:x"},
      {"/*** not doc */ x", "id:x"},
      {"//// not doc\nx", "id:x"},
      {"// trailing", ""},
      {"a/*\n*/b", "id:a id:b"},
      {"\xEF\xBB\xBF"
       "x",
       "id:x"},
  });
}

TEST(Lexer, ShebangLineIsSkippedButInnerAttributeIsNot) {
  // A leading `#!` is a shebang unless the next thing after blanks and comments is `[`. That is
  // why the fifth case, with a line break and two comments in between, still gives an attribute.
  // Away from the start of the text, `#!` is plain punctuation.
  check_cases({
      {"#!/usr/bin/env run\nfn x", "id:fn id:x"},
      {"#!", ""},
      {"#![allow(x)]", "pj:# p:! [ id:allow ( id:x ) ]"},
      {"#! [allow(x)]", "pj:# p:! [ id:allow ( id:x ) ]"},
      {"#!\n// c\n/* c */ [x]", "pj:# p:! [ id:x ]"},
      {"x #!/y", "id:x pj:# pj:! p:/ id:y"},
  });
}

// --- Doc comments --------------------------------------------------------------------------------

TEST(Lexer, DocCommentsBecomeDocAttributes) {
  check_cases({
      {"/// text", "p:# [ id:doc p:= lit:\" text\" ]"},
      {"///text", "p:# [ id:doc p:= lit:\"text\" ]"},
      {"///", "p:# [ id:doc p:= lit:\"\" ]"},
      {"//! inner", "p:# p:! [ id:doc p:= lit:\" inner\" ]"},
      {"/** block */", "p:# [ id:doc p:= lit:\" block \" ]"},
      {"/*! inner block */", "p:# p:! [ id:doc p:= lit:\" inner block \" ]"},
      {"/**x*/", "p:# [ id:doc p:= lit:\"x\" ]"},
      {"/** a /* nested */ b */", "p:# [ id:doc p:= lit:\" a /* nested */ b \" ]"},
      {"/// one\n/// two\nfn f",
       "p:# [ id:doc p:= lit:\" one\" ] p:# [ id:doc p:= lit:\" two\" ] id:fn id:f"},
      {"/// crlf\r\nx", "p:# [ id:doc p:= lit:\" crlf\" ] id:x"},
      {"=/// d\n", "p:= p:# [ id:doc p:= lit:\" d\" ]"},
  });
}

TEST(Lexer, DocCommentTextIsEscapedLikeEscapeDebug) {
  const std::vector<Case> cases = {
      {"/// say \"hi\"", R"(" say \"hi\"")"},
      {"/// back\\slash", R"(" back\\slash")"},
      {"/// it's", R"(" it\'s")"},
      {"///\ttab", R"("\ttab")"},
      {"/** two\nlines */", R"(" two\nlines ")"},
      {"/** crlf\r\nline */", R"(" crlf\nline ")"},
      {"/// é€😀", "\" é€😀\""},
      {"/// nul\x01", R"(" nul\u{1}")"},
      {"/// e\u0301", R"(" e\u{301}")"},  // a combining mark is escaped
      {"/// zero\u200Bwidth", R"(" zero\u{200b}width")"},
      {"/// nbsp\u00A0", R"(" nbsp\u{a0}")"},
      {"/// del\x7F", R"(" del\u{7f}")"},
  };
  for (const Case& c : cases) {
    LexResult r = lex(c.source);
    ASSERT_FALSE(r.error.has_value()) << c.source << ": " << r.error->message;
    // An outer doc comment gives `#`, the bracket group, `doc`, `=` and the literal, five tokens,
    // so the literal is at index 4. The assertion also guards that index.
    ASSERT_EQ(r.tokens.size(), 5u) << c.source;
    EXPECT_EQ(r.tokens.text(4), c.expected) << c.source;
    // The literal is an ordinary string literal whose value is the comment's text.
    EXPECT_TRUE(string_literal_value(r.tokens.text(4)).has_value()) << c.source;
  }
}

TEST(Lexer, DocCommentValueIsTheCommentText) {
  LexResult r = lex("/** \"q\" \\ \t\n end */");
  ASSERT_FALSE(r.error.has_value());
  syntax::Opt<Text> value = string_literal_value(r.tokens.text(4));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, " \"q\" \\ \t\n end ");
}

TEST(Lexer, DocCommentTokensAllCarryTheCommentSpan) {
  SourceMap map;
  LexResult r = lex("x //! inner doc\ny", map);
  ASSERT_FALSE(r.error.has_value());
  ASSERT_EQ(describe(r.tokens), "id:x p:# p:! [ id:doc p:= lit:\" inner doc\" ] id:y");
  // Token 1 is the `#`. The comment starts after `x` and a space, at byte 2, and its 13 bytes end
  // before the line break, at byte 15.
  const Span comment = r.tokens.span(1);
  const auto comment_bytes = map.range(comment.position);
  ASSERT_TRUE(comment_bytes.has_value());
  EXPECT_EQ(comment_bytes->lo, 2U);
  EXPECT_EQ(comment_bytes->hi, 15U);
  // Tokens 1 to 6 are `#`, `!`, the group, `doc`, `=` and the literal. They share one handle,
  // unlike tokens written out in the source, so a message about any of them points at the whole
  // comment.
  for (TokenIndex i = 1; i <= 6; ++i) EXPECT_EQ(r.tokens.span(i), comment) << i;
  EXPECT_EQ(r.tokens.open_span(3), comment);
  EXPECT_EQ(r.tokens.close_span(3), comment);
  EXPECT_EQ(r.tokens.spacing(1), Spacing::Alone);
  EXPECT_EQ(r.tokens.spacing(2), Spacing::Alone);
  EXPECT_EQ(r.tokens.spacing(5), Spacing::Alone);
  EXPECT_NE(r.tokens.span(0), comment);
  EXPECT_NE(r.tokens.span(7), comment);
}

// --- Spans and the source map --------------------------------------------------------------------

std::pair<uint32_t, uint32_t> range_of(const SourceMap& map, Span s) {
  // `EXPECT` is used because the fatal `ASSERT` macros work only in functions that return void.
  EXPECT_TRUE(s.is_plain());
  const auto bytes = map.range(s.position);
  // The pair 999, 999 matches no range expected by the tests, so an unresolved handle shows up as
  // a failed comparison and the empty optional is not dereferenced.
  if (!bytes) return {999, 999};
  return {bytes->lo, bytes->hi};
}

TEST(Lexer, EveryTokenAndGroupPartHasItsOwnHandle) {
  SourceMap map;
  //                 0123456789012345678
  LexResult r = lex("f(a, [b]) 'x \"s\"", map);
  ASSERT_FALSE(r.error.has_value());
  ASSERT_EQ(describe(r.tokens), "id:f ( id:a p:, [ id:b ] ) pj:' id:x lit:\"s\"");
  using R = std::pair<uint32_t, uint32_t>;
  // The extra parentheses around `R{0, 1}` are needed: the preprocessor does not treat braces as
  // grouping and would split the macro argument at the comma.
  EXPECT_EQ(range_of(map, r.tokens.span(0)), (R{0, 1}));
  // A group's own span runs from its opening to its closing delimiter, bytes 1 to 9 here, while
  // the open and close spans cover one byte each. Ranges are half-open.
  EXPECT_EQ(range_of(map, r.tokens.span(1)), (R{1, 9}));
  EXPECT_EQ(range_of(map, r.tokens.open_span(1)), (R{1, 2}));
  EXPECT_EQ(range_of(map, r.tokens.close_span(1)), (R{8, 9}));
  EXPECT_EQ(range_of(map, r.tokens.span(2)), (R{2, 3}));
  EXPECT_EQ(range_of(map, r.tokens.span(3)), (R{3, 4}));
  EXPECT_EQ(range_of(map, r.tokens.span(4)), (R{5, 8}));
  EXPECT_EQ(range_of(map, r.tokens.open_span(4)), (R{5, 6}));
  EXPECT_EQ(range_of(map, r.tokens.close_span(4)), (R{7, 8}));
  EXPECT_EQ(range_of(map, r.tokens.span(5)), (R{6, 7}));
  EXPECT_EQ(range_of(map, r.tokens.span(6)), (R{10, 11}));
  EXPECT_EQ(range_of(map, r.tokens.span(7)), (R{11, 12}));
  EXPECT_EQ(range_of(map, r.tokens.span(8)), (R{13, 16}));

  // Nine tokens, two of them groups with two further handles, make 13 handles. Sorting puts equal
  // ones side by side, which `adjacent_find` needs to detect a repeat.
  std::vector<uint32_t> handles;
  for (TokenIndex i = 0; i < r.tokens.size(); ++i) {
    handles.push_back(r.tokens.span(i).position);
    if (r.tokens.is_group(i)) {
      handles.push_back(r.tokens.open_span(i).position);
      handles.push_back(r.tokens.close_span(i).position);
    }
  }
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
  // The values are sorted and unsigned, so a smallest one other than 0 shows that no handle here
  // is 0.
  EXPECT_NE(handles.front(), 0u);
}

TEST(Lexer, LinesAndColumnsCountCharacters) {
  SourceMap map;
  LexResult r = lex("é変 x\n  \"😀\" y", map);
  ASSERT_FALSE(r.error.has_value()) << r.error->message;
  ASSERT_EQ(r.tokens.size(), 4u);
  // `location` takes a byte offset into the map's text, so the handle is resolved to its range
  // first and the start of that range is looked up.
  auto loc = [&](TokenIndex i) { return map.location(range_of(map, r.tokens.span(i)).first); };
  EXPECT_EQ(loc(0).line, 1u);
  EXPECT_EQ(loc(0).column, 1u);
  EXPECT_EQ(loc(1).line, 1u);
  EXPECT_EQ(loc(1).column, 4u);  // é and 変 are one column each
  EXPECT_EQ(loc(2).line, 2u);
  EXPECT_EQ(loc(2).column, 3u);
  EXPECT_EQ(loc(3).line, 2u);
  EXPECT_EQ(loc(3).column, 7u);  // the four-byte emoji is one column
  EXPECT_EQ(map.line_text(1), "é変 x");
  EXPECT_EQ(map.line_text(2), "  \"😀\" y");
  // Lines count from 1. Numbers outside the text, here 0 and 3, give an empty line.
  EXPECT_EQ(map.line_text(3), "");
  EXPECT_EQ(map.line_text(0), "");
}

TEST(Lexer, SeveralPiecesShareOneMapWithoutSharingLines) {
  SourceMap map("snippets.rs");
  LexResult a = lex("first", map);
  LexResult b = lex("second\r\nthird", map);
  LexResult c = lex("(", map);
  ASSERT_FALSE(a.error.has_value());
  ASSERT_FALSE(b.error.has_value());
  EXPECT_EQ(map.file_name(), "snippets.rs");
  EXPECT_EQ(map.line_text(1), "first");
  EXPECT_EQ(map.line_text(2), "second");
  EXPECT_EQ(map.line_text(3), "third");
  // The range of an earlier piece is resolved after a further piece was added, so growing the map
  // must leave older handles valid.
  const auto [lo, hi] = range_of(map, b.tokens.span(1));
  EXPECT_EQ(map.text().substr(lo, hi - lo), "third");
  EXPECT_EQ(map.location(lo).line, 3u);
  ASSERT_TRUE(c.error.has_value());
  EXPECT_EQ(c.error->line, 4u);
  EXPECT_EQ(c.error->column, 1u);
  EXPECT_NE(a.tokens.span(0), b.tokens.span(0));
}

// --- Errors --------------------------------------------------------------------------------------

struct ErrorCase {
  // `line` and `column` count from 1, and columns count characters, not bytes.
  std::string_view source;
  std::string_view message;
  uint32_t line;
  uint32_t column;
};

TEST(Lexer, BadInputIsAnErrorWithItsPlace) {
  // An unterminated literal or comment is reported at its start, a bad character at the character
  // itself. In `"\xZZ"` the first `Z` is at column 4, while the too short `"\x1"` points at its
  // backslash, column 2. With several open delimiters the innermost is named. The last case has a
  // two-byte `é` before the bracket: counted in bytes it would be column 6, in characters it is 5.
  const std::vector<ErrorCase> cases = {
      // unterminated
      {"x = \"abc", "unterminated double quote string", 1, 5},
      {"b\"abc", "unterminated double quote byte string", 1, 1},
      {"\"a\\\"", "unterminated double quote string", 1, 1},
      {"r#\"abc\"", "unterminated raw string", 1, 1},
      {"r##\"abc\"#", "unterminated raw string", 1, 1},
      {"br\"x", "unterminated raw string", 1, 1},
      {"r#", "unterminated raw string", 1, 1},
      {"r# \"\"", "found invalid character; only `#` is allowed in raw string delimitation:  ", 1,
       3},
      {"'\\n", "unterminated character literal", 1, 1},
      {"'", "unterminated character literal", 1, 1},
      {"b'x", "unterminated byte constant", 1, 1},
      {"a\n  /* never /* closed */", "unterminated block comment", 2, 3},
      {"/** doc", "unterminated block doc-comment", 1, 1},
      // characters that start no token
      {"a \\ b", "unknown start of token: \\", 1, 3},
      {"é €", "unknown start of token: €", 1, 3},
      {"x\u200By", "unknown start of token: \\u{200b}", 1, 2},
      {"`x`", "unknown start of token: `", 1, 1},
      {"😀", "unknown start of token: 😀", 1, 1},
      {"\xFF", "stream did not contain valid UTF-8", 1, 1},
      {"ab\xC3", "stream did not contain valid UTF-8", 1, 3},
      {"\xED\xA0\x80", "stream did not contain valid UTF-8", 1, 1},
      // escapes
      {"\"\\q\"", "unknown character escape: `q`", 1, 2},
      {"\"ok\" \"\\x80\"", "out of range hex escape: must be at most \\x7F", 1, 7},
      {"'\\xFF'", "out of range hex escape: must be at most \\x7F", 1, 2},
      {"\"\\x1\"", "numeric character escape is too short", 1, 2},
      {"\"\\xZZ\"", "invalid character in numeric character escape: `Z`", 1, 4},
      {"\"\\u00\"", "incorrect unicode escape sequence", 1, 2},
      {"\"\\u{}\"", "empty unicode escape", 1, 2},
      {"\"\\u{1234567}\"", "overlong unicode escape", 1, 2},
      {"\"\\u{_1}\"", "invalid start of unicode escape: `_`", 1, 5},
      {"\"\\u{12\"", "unterminated unicode escape", 1, 2},
      {"\"\\u{12x}\"", "invalid character in unicode escape: `x`", 1, 7},
      {"\"\\u{D800}\"", "invalid unicode character escape: must not be a surrogate", 1, 2},
      {"\"\\u{110000}\"", "invalid unicode character escape: must be at most 10FFFF", 1, 2},
      {"b\"\\u{41}\"", "unicode escape in byte string", 1, 3},
      {"b'\\u{41}'", "unicode escape in byte literal", 1, 3},
      {"b\"é\"", "non-ASCII character in byte string literal", 1, 3},
      {"br\"é\"", "non-ASCII character in raw byte string literal", 1, 4},
      {"b'é'", "non-ASCII character in byte literal", 1, 3},
      {"c\"a\\0\"", "null characters in C string literals are not supported", 1, 4},
      {"c\"\\x00\"", "null characters in C string literals are not supported", 1, 3},
      {"c\"\\u{0}\"", "null characters in C string literals are not supported", 1, 3},
      {"'\\\n'", "unknown character escape: `\\u{a}`", 1, 2},
      // bare carriage returns
      {"\"a\rb\"", "bare CR not allowed in string, use \\r instead", 1, 3},
      {"r\"a\rb\"", "bare CR not allowed in raw string", 1, 4},
      {"/// a\rb", "bare CR not allowed in doc-comment", 1, 6},
      {"/** a\rb */", "bare CR not allowed in doc-comment", 1, 6},
      // characters
      {"''", "empty character literal", 1, 1},
      {"'ab'", "character literal may only contain one codepoint", 1, 1},
      {"'\\nx'", "character literal may only contain one codepoint", 1, 1},
      {"'''", "character constant must be escaped: `\\'`", 1, 2},
      {"'\t'", "character constant must be escaped: `\\t`", 1, 2},
      {"b'ab'", "byte literal may only contain one byte", 1, 1},
      {"'1a", "lifetimes cannot start with a number", 1, 1},
      // numbers
      {"0x", "no valid digits found for number", 1, 1},
      {"0b_", "no valid digits found for number", 1, 1},
      {"1e", "expected at least one digit in exponent", 1, 1},
      {"1.0e+", "expected at least one digit in exponent", 1, 1},
      {"x = 0b102", "invalid digit for a base 2 literal", 1, 9},
      {"0o8", "invalid digit for a base 8 literal", 1, 3},
      {"0x1.5", "hexadecimal float literal is not supported", 1, 1},
      {"0b1e5", "binary float literal is not supported", 1, 1},
      {"0o7.", "octal float literal is not supported", 1, 1},
      // identifiers
      {"r#_", "`_` cannot be a raw identifier", 1, 1},
      {"r#self", "`self` cannot be a raw identifier", 1, 1},
      {"r#crate", "`crate` cannot be a raw identifier", 1, 1},
      {"foo\"s\"", "prefix `foo` is unknown", 1, 1},
      {"foo#bar", "prefix `foo` is unknown", 1, 1},
      {"c'x'", "prefix `c` is unknown", 1, 1},
      // delimiters
      {"f(x))", "unexpected closing delimiter: `)`", 1, 5},
      {"}", "unexpected closing delimiter: `}`", 1, 1},
      {"fn f() {\n  (]\n}", "mismatched closing delimiter: `]`", 2, 4},
      {"fn f() {\n  g(\n", "unclosed delimiter: `(`", 2, 4},
      {"[", "unclosed delimiter: `[`", 1, 1},
      {"{ /* } */", "unclosed delimiter: `{`", 1, 1},
      {"\"é\" ]", "unexpected closing delimiter: `]`", 1, 5},
  };
  for (const ErrorCase& c : cases) {
    LexResult r = lex(c.source);
    ASSERT_TRUE(r.error.has_value()) << c.source << " -> " << describe(r.tokens);
    EXPECT_EQ(r.error->message, c.message) << c.source;
    EXPECT_EQ(r.error->line, c.line) << c.source;
    EXPECT_EQ(r.error->column, c.column) << c.source;
    // A failed lex hands back no partial stream, even when valid tokens came before the error.
    EXPECT_TRUE(r.tokens.empty()) << c.source;
  }
}

TEST(Lexer, ErrorOffsetIsIntoTheMapText) {
  SourceMap map;
  // The first piece shifts everything that follows, so an offset counted from the start of the
  // second piece would select the wrong text below.
  ASSERT_FALSE(lex("first piece", map).error.has_value());
  LexResult r = lex("ok\n  \"open", map);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(map.text().substr(r.error->offset, 5), "\"open");
  EXPECT_EQ(r.error->line, 3u);
  EXPECT_EQ(r.error->column, 3u);
  EXPECT_EQ(map.line_text(r.error->line), "  \"open");
}

// --- Depth and size ------------------------------------------------------------------------------

TEST(Lexer, DeepNestingNeedsNoStack) {
  // Deep enough that a lexer recursing once per delimiter would risk exhausting the call stack.
  constexpr uint32_t kDepth = 100000;
  std::string src(kDepth, '(');
  src += "x";
  src.append(kDepth, ')');
  SourceMap map;
  LexResult r = lex(src, map);
  ASSERT_FALSE(r.error.has_value()) << r.error->message;
  // Each pair of parentheses is one group token, so 100000 pairs and `x` make 100001 tokens. The
  // groups all end at that same index.
  ASSERT_EQ(r.tokens.size(), kDepth + 1);
  EXPECT_EQ(r.tokens.group_end(0), kDepth + 1);
  EXPECT_EQ(r.tokens.group_end(kDepth - 1), kDepth + 1);
  EXPECT_TRUE(r.tokens.is_ident(kDepth, "x"));
  EXPECT_EQ(range_of(map, r.tokens.span(0)), (std::pair<uint32_t, uint32_t>{0, 2 * kDepth + 1}));
  // The innermost group is token `kDepth - 1`. Its content `x` sits at byte `kDepth`, so its
  // closing parenthesis is the byte after.
  EXPECT_EQ(range_of(map, r.tokens.close_span(kDepth - 1)),
            (std::pair<uint32_t, uint32_t>{kDepth + 1, kDepth + 2}));

  LexResult bad = lex(std::string(kDepth, '['));
  ASSERT_TRUE(bad.error.has_value());
  EXPECT_EQ(bad.error->message, "unclosed delimiter: `[`");

  std::string comments;
  for (uint32_t i = 0; i < kDepth; ++i) comments += "/*";
  for (uint32_t i = 0; i < kDepth; ++i) comments += "*/";
  EXPECT_FALSE(lex(comments).error.has_value());
}

// Inputs glued from the pieces that make the lexer branch: whatever comes out is either an error
// inside the text or a well-formed stream that lexes back from its own rendering.
TEST(Lexer, ArbitraryInputIsTokensOrAnError) {
  // The pieces include openers without closers, half-written escapes and the bytes `\xFF` and
  // `\xC3`, which break the UTF-8, so both outcomes are exercised.
  constexpr std::string_view kPieces[] = {
      "'",  "\"", "\\",   "r",    "#", "b", "c",   "/",  "*",    "!",     "a",  "1",
      "0x", ".",  "e",    "(",    ")", "[", "]",   "{",  "}",    "\n",    "\r", " ",
      "u",  "é",  "😀",    "\xFF", "_", "-", "+",   "'a", "///",  "/*",    "*/", "r#",
      "br", "cr", "\\u{", "\\x",  "0", "9", "f32", "\t", "\xC3", "\u0301"};
  // A fixed seed makes the sequence of inputs the same on each run, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::string src;
    // Gives 0 to 11 pieces, the empty source included.
    const uint32_t pieces = rng() % 12;
    for (uint32_t k = 0; k < pieces; ++k) src += kPieces[rng() % std::size(kPieces)];
    SourceMap map;
    LexResult r = lex(src, map);
    if (r.error) {
      // The offset may equal the size, since an error can be found at the very end of the text.
      EXPECT_LE(r.error->offset, map.text().size()) << src;
      EXPECT_FALSE(r.error->message.empty()) << src;
      continue;
    }
    for (TokenIndex i = 0; i < r.tokens.size(); ++i) {
      if (r.tokens.is_group(i)) {
        // Even an empty group ends at its own index plus one. With the upper bound this keeps the
        // end inside the stream, which `describe` relies on to close groups in the right place.
        EXPECT_GT(r.tokens.group_end(i), i) << src;
        EXPECT_LE(r.tokens.group_end(i), r.tokens.size()) << src;
      }
      EXPECT_TRUE(map.range(r.tokens.span(i).position).has_value()) << src;
    }
    // The rendering changes blanks and drops comments, so the two sources can differ. The
    // comparison uses `describe`, which ignores blanks but does record joint spacing, so a mark
    // pair glued or torn apart by the rendering is noticed.
    LexResult again = lex(to_source(r.tokens));
    ASSERT_FALSE(again.error.has_value()) << src << " -> " << to_source(r.tokens);
    EXPECT_EQ(describe(again.tokens), describe(r.tokens)) << src;
  }
}

TEST(Lexer, RealisticItem) {
  constexpr std::string_view src = R"(
    /// Runs the server.
    #[vornix::main(flavor = "multi_thread", worker_threads = 10)]
    pub async fn main() -> Result<(), Box<dyn std::error::Error>> {
        let s: &'static str = r#"raw"#;
        let v = vec![1u8, 0x2F, 3_000];
        if v.len() >= 2 && s != "" { return Err("bad\n".into()); }
        Ok(())
    }
  )";
  LexResult r = lex(src);
  ASSERT_FALSE(r.error.has_value()) << r.error->message;
  // Joint marks are written without a gap (`::`, `->`, `>>`), other neighbours get one space, and
  // group content touches its delimiters. The doc comment appears as an attribute, and literals
  // keep their spelling, including the raw string.
  EXPECT_EQ(to_source(r.tokens),
            "# [doc = \" Runs the server.\"] # [vornix :: main (flavor = \"multi_thread\" , "
            "worker_threads = 10)] pub async fn main () -> Result < () , Box < dyn std :: error "
            ":: Error >> {let s : & 'static str = r#\"raw\"# ; let v = vec ! [1u8 , 0x2F , "
            "3_000] ; if v . len () >= 2 && s != \"\" {return Err (\"bad\\n\" . into ()) ;} Ok "
            "(())}");
}

}  // namespace
}  // namespace syntax
