// The printer's contract: whatever it prints lexes back to the tokens it printed, for hand-made
// hard cases, for every combination of neighbouring tokens that the lexer could join, for the
// expansions of every golden input, and for nesting far deeper than any layout heuristic that
// looks ahead or back could survive.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "src/lib.h"
#include "syntax/lexer.h"
#include "tools/expand_items.h"
#include "tools/file_text.h"
#include "tools/invocations.h"
#include "tools/pretty_print.h"
#include "tools/print_check.h"
#include "tools/token_origins.h"

namespace vornix::tool {
namespace {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::TokenStream;

std::string check_printed(const TokenStream& ts) {
  std::string printed = pretty_print(ts, {0, ts.size()});
  std::optional<std::string> mismatch = print_mismatch(ts, {0, ts.size()}, printed);
  return mismatch ? *mismatch + "\n--- printed:\n" + printed : "";
}

TokenStream lexed(std::string_view source) {
  syntax::LexResult result = syntax::lex(source);
  EXPECT_FALSE(result.error) << source;
  return std::move(result.tokens);
}

TEST(PrintRoundTrip, HardCases) {
  const std::vector<const char*> cases = {
      // A `<` that compares, after a path or a capitalised name.
      "async fn p() { A::B < -1; }",
      "fn f() { let b = A::B < c; let r = a >= b; }",
      "fn f() { X << 2; X <= y; X < y && z > w; a <- b; x >>= 1; y <<= 2; }",
      "fn f() -> Vec<Vec<u8>> { g::<A<B>>(); <>>; p => q; a..=b; a...b; a && b || c; }",
      // Numbers next to `.` and to names.
      "fn f() { x.0 .1; 1 .0; 1. ..2.; 1.max(2); 1.0.max(x); 1e5; 0x1f.a; t.0.0; t.0 .0; }",
      "fn f() { 1 . 0; 1. .x; 1.e3; 1u8.0; 0b1 .1; x.1e5; 1 ..2; 1. ..; }",
      // Lifetimes, labels and characters.
      "fn f<'a>(x: &'a str) -> &'static str { 'a: loop { break 'a; } let c = 'a'; & 'a' }",
      "fn f() { m!('a 'b' 'c); m!('a'b); m!(b 'c'); }",
      // Raw strings, byte strings, raw identifiers and prefixes.
      "fn f() { r#\"a\"#; br\"b\"; b'x'; c\"s\"; r#type; m!(r #x); m!(r\"a\" #); m!(b \"x\"); }",
      // Macro fragments.
      "macro_rules! m { ($x:expr, $($y:tt)*) => { $crate::f($x) $(+ $y)* }; }",
      "m!($ x : expr $($ :: $ b)* $ ($ x)+);",
      // Attributes and doc comments.
      "#![allow(x)] #[a] # ! [b] # ![c] fn f() {}",
      "/// one\n//! two\n/** three */ /*! four */ #[doc = \"/x\"] #[doc = r\"raw\"] fn f() {}",
      "#[doc = \"a\\nb\"] #[doc = \"\\\\\"] #[doc = \"tab\\t\"] fn f() {}",
      "fn f() { x = #[doc = \"d\"] 1; }",
      // Comment starters made of operators.
      "fn f() { a / / b; a / * b; a /= b; a / *b; a * / b; }",
      // Every spacing of the ambiguous sequences.
      "m!(: : :: ::: . .. ... . . .. . <> > <>> < < << <<= < = - > -> = > => = = == ! = != ;;);",
      "m!(& & && &&& | | || ||| + = += - - -- # ! #! $ $$ ? ? ?? @ @@ ~ ~~ % %%);",
      // Patterns, closures, bounds.
      "fn f<T: ?Sized>() { if let Some(| a | b) = x { } match x { | A | B => {} C | D => 1, } }",
      "fn f() { let c = |a| a | b; let d = || -x; let e = |&x: &u8| x; }",
      // Short blocks and errors after stray tokens.
      "fn f() { const { 1 }; unsafe { g() }; async move { x }; }",
      "fn main() {} extra ::core::compile_error! { \"expected\" }",
  };
  for (const char* source : cases) EXPECT_EQ(check_printed(lexed(source)), "") << source;
}

// One token for the combinations below: punctuation with its spacing, or a leaf.
struct Piece {
  enum class Kind : uint8_t { Punct, Ident, Literal, Lifetime } kind;
  std::string text;
  Spacing spacing = Spacing::Alone;
};

void push_piece(TokenStream& ts, const Piece& p) {
  switch (p.kind) {
    case Piece::Kind::Punct:
      ts.push_punct(p.text[0], p.spacing, {});
      break;
    case Piece::Kind::Ident:
      ts.push_ident(p.text, {});
      break;
    case Piece::Kind::Literal:
      ts.push_literal(p.text, {});
      break;
    case Piece::Kind::Lifetime:
      ts.push_punct('\'', Spacing::Joint, {});
      ts.push_ident(p.text, {});
      break;
  }
}

// Sequences of three pieces, each inside a statement block, a call and at the top level, with a
// name on either side.
void check_triples(const std::vector<Piece>& pieces) {
  const std::vector<std::function<void(TokenStream&, const std::function<void()>&)>> contexts = {
      [](TokenStream& /*ts*/, const std::function<void()>& body) { body(); },
      [](TokenStream& ts, const std::function<void()>& body) {
        ts.push_ident("f", {});
        auto g = ts.open_group(Delimiter::Parenthesis, {});
        body();
        ts.close_group(g);
      },
      [](TokenStream& ts, const std::function<void()>& body) {
        ts.push_ident("fn", {});
        ts.push_ident("f", {});
        ts.close_group(ts.open_group(Delimiter::Parenthesis, {}));
        auto g = ts.open_group(Delimiter::Brace, {});
        body();
        ts.close_group(g);
      },
  };
  for (const auto& context : contexts) {
    for (const Piece& a : pieces) {
      for (const Piece& b : pieces) {
        for (const Piece& c : pieces) {
          TokenStream ts;
          context(ts, [&] {
            ts.push_ident("x", {});
            push_piece(ts, a);
            push_piece(ts, b);
            push_piece(ts, c);
            ts.push_ident("y", {});
          });
          std::string fault = check_printed(ts);
          ASSERT_EQ(fault, "") << to_source(ts);
        }
      }
    }
  }
}

TEST(PrintRoundTrip, EveryPunctuationTripleInBothSpacings) {
  std::vector<Piece> pieces;
  for (char c : std::string_view("=<>!~+-*/%^&|@.,;:#$?")) {
    for (Spacing s : {Spacing::Alone, Spacing::Joint}) {
      pieces.push_back({Piece::Kind::Punct, std::string(1, c), s});
    }
  }
  check_triples(pieces);
}

TEST(PrintRoundTrip, EveryTripleOfLeavesAndJoiningPunctuation) {
  using K = Piece::Kind;
  const std::vector<Piece> pieces = {
      {K::Ident, "a"},
      {K::Ident, "r"},
      {K::Ident, "b"},
      {K::Ident, "r#fn"},
      {K::Ident, "self"},
      {K::Ident, "e"},
      {K::Literal, "1"},
      {K::Literal, "1."},
      {K::Literal, "1.5"},
      {K::Literal, "1e5"},
      {K::Literal, "0x1f"},
      {K::Literal, "1u8"},
      {K::Literal, "-1"},
      {K::Literal, "\"s\""},
      {K::Literal, "r#\"s\"#"},
      {K::Literal, "'c'"},
      {K::Literal, "b'c'"},
      {K::Lifetime, "a"},
      {K::Punct, "."},
      {K::Punct, ".", Spacing::Joint},
      {K::Punct, "#"},
      {K::Punct, "-"},
      {K::Punct, "-", Spacing::Joint},
      {K::Punct, "/", Spacing::Joint},
      {K::Punct, "!"},
      {K::Punct, "$"},
      {K::Punct, "<"},
      {K::Punct, ">"},
      {K::Punct, "|"},
      {K::Punct, "?"},
      {K::Punct, ":", Spacing::Joint},
  };
  check_triples(pieces);
}

TEST(PrintRoundTrip, JointHashBangOpeningTheText) {
  // `#!x` opening a file would be an interpreter line, through groups without delimiters too;
  // `#![x]` is an inner attribute.
  enum class Shape : uint8_t { Name, Bracket, Nothing, BangInvisible, LeadingEmptyGroup };
  for (Shape shape : {Shape::Name, Shape::Bracket, Shape::Nothing, Shape::BangInvisible,
                      Shape::LeadingEmptyGroup}) {
    TokenStream ts;
    if (shape == Shape::LeadingEmptyGroup) ts.close_group(ts.open_group(Delimiter::None, {}));
    ts.push_punct('#', Spacing::Joint, {});
    if (shape == Shape::BangInvisible) {
      auto g = ts.open_group(Delimiter::None, {});
      ts.push_punct('!', Spacing::Alone, {});
      ts.close_group(g);
    } else {
      ts.push_punct('!', Spacing::Alone, {});
    }
    if (shape == Shape::Bracket) {
      auto g = ts.open_group(Delimiter::Bracket, {});
      ts.push_ident("x", {});
      ts.close_group(g);
    } else if (shape != Shape::Nothing) {
      ts.push_ident("x", {});
    }
    EXPECT_EQ(check_printed(ts), "") << static_cast<int>(shape);
  }
}

TEST(PrintRoundTrip, InvisibleGroupsPrintTheirContent) {
  // `$e * 2` where `$e` was `1 + 1` reaches us as an invisible group; its content prints in
  // place, so the text has other precedence but the same tokens once the group is flattened.
  TokenStream ts;
  auto g = ts.open_group(Delimiter::None, {});
  ts.push_literal("1", {});
  ts.push_punct('.', Spacing::Alone, {});
  ts.close_group(g);
  auto h = ts.open_group(Delimiter::None, {});
  ts.push_literal("0", {});
  ts.push_punct('+', Spacing::Joint, {});
  ts.close_group(h);
  ts.push_punct('=', Spacing::Alone, {});
  auto k = ts.open_group(Delimiter::None, {});
  ts.close_group(k);
  ts.push_literal("2", {});
  EXPECT_EQ(check_printed(ts), "");
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `item` as the input of `macro`, with no arguments.
std::string check_expansion(uint32_t macro, TokenStream item) {
  std::vector<TokenStream> inputs;
  if (kMacroTable[macro].kind == MacroKind::Attribute) inputs.emplace_back();
  inputs.push_back(std::move(item));
  Expansion expansion = vornix::expand(macro, inputs);
  return expansion.stop ? "" : check_printed(expansion.tokens);
}

TEST(PrintRoundTrip, GoldenExpansions) {
  for (const auto& entry : std::filesystem::directory_iterator(VORNIX_GOLDEN_DIR)) {
    if (entry.path().extension() != ".rs") continue;
    std::string name = entry.path().filename().string();
    syntax::SourceMap map(name);
    syntax::LexResult file = syntax::lex(read_text(entry.path()), map);
    if (file.error) continue;
    // Every item the tool expands, nested ones too, as its macro wrote it; and the whole text of
    // file mode, which holds the final text of each outermost item.
    stamp_as_input(file.tokens);
    std::vector<ItemExpansion> items = expand_items(file.tokens, "", Runtime::Multi);
    SourceView view(map);
    std::vector<PrintedItem> printed;
    std::vector<TreeReplacement> replacements;
    for (const ItemExpansion& item : items) {
      if (item.beyond_limit || item.expansion.stop) continue;
      EXPECT_EQ(check_printed(item.expansion.tokens), "") << name;
      if (item.within) continue;
      printed.push_back({range_bytes(view, file.tokens, item.invocation.replaced), &item.output()});
      replacements.push_back({item.invocation.replaced, &item.output()});
    }
    FileTokens expected = file_tokens(file.tokens, replacements);
    EXPECT_EQ(print_mismatch(expected.tokens, {0, expected.tokens.size()},
                             replace_items(map.text(), printed), expected.seams),
              std::nullopt)
        << name << ", the file's text";
    // And the whole file as the input of each macro, as `--macro` gives it.
    for (uint32_t macro = 0; macro < kMacroTable.size(); ++macro) {
      EXPECT_EQ(check_expansion(macro, file.tokens), "")
          << name << " through " << kMacroTable[macro].name;
    }
  }
}

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Nesting that used to cost exponential time (each level measured its content again) or
// quadratic output (each level indented deeper).
TEST(PrintRoundTrip, DeepNestingPrintsInLinearSize) {
  const uint32_t main_macro = static_cast<uint32_t>(find_macro("main"));
  const std::vector<std::function<std::string(int)>> shapes = {
      [](int n) { return "async fn main() -> " + repeat("(", n) + "u8" + repeat(",)", n) + " {}"; },
      [](int n) { return "async fn main(" + repeat("(", n) + "a" + repeat(",)", n) + ": T) {}"; },
      [](int n) { return "async fn main() { " + repeat("f(", n) + "1" + repeat(",)", n) + "; }"; },
      [](int n) { return "async fn main() { " + repeat("{", n) + repeat("}", n) + " }"; },
      [](int n) { return "async fn main() { " + repeat("if a { ", n) + repeat("}", n) + " }"; },
  };
  for (const auto& shape : shapes) {
    std::vector<size_t> sizes;
    for (int depth : {10000, 20000}) {
      std::string source = shape(depth);
      std::vector<TokenStream> inputs;
      inputs.emplace_back();
      inputs.push_back(lexed(source));
      Expansion expansion = vornix::expand(main_macro, inputs);
      ASSERT_FALSE(expansion.stop) << *expansion.stop;
      std::string printed = pretty_print(expansion.tokens, {0, expansion.tokens.size()});
      EXPECT_EQ(print_mismatch(expansion.tokens, {0, expansion.tokens.size()}, printed),
                std::nullopt)
          << source.substr(0, 40);
      sizes.push_back(printed.size());
    }
    // Twice the depth, about twice the text: quadratic growth would give four times.
    EXPECT_LT(sizes[1], 3 * sizes[0]) << shape(1);
  }
}

}  // namespace
}  // namespace vornix::tool
