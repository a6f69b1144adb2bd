/*
 * Checks the pattern parser: the kind it gives to each form, the token where it stops, its error
 * texts, the token positions its nodes record, and printing back. Most tests build a `Parsed`,
 * which lexes and parses a snippet, and then follow node ids from the root through the parser's
 * arena. Nodes refer to source tokens by index into the lexed stream. `cleaned` relies on that: it
 * walks the tree with `collect_modes`, marks the tokens of the binding modes and prints the
 * pattern without them.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "syntax/printer.h"

namespace syntax {
namespace {

// Members are initialised in the order they are declared, and each one needs those before it:
// `parser` reads `lexed.tokens`, and `run` uses both to produce `pat`. Reordering them would read
// members that are not yet built.
struct Parsed {
  LexResult lexed;
  Parser parser;
  Result<PatId> pat;

  // `top_alt` chooses whether a `|` at the top level belongs to the pattern. Leftover input is not
  // an error here; a test that cares has to look at `rest()`.
  explicit Parsed(std::string_view src, bool top_alt = false)
      : lexed(lex(src)), parser(lexed.tokens), pat(run(top_alt)) {}

  // Uses EXPECT because gtest's ASSERT macros return without a value, which a function with a
  // result can't do.
  Result<PatId> run(bool top_alt) {
    EXPECT_FALSE(lexed.error.has_value());
    return top_alt ? parse_pat(parser) : parse_pat_no_top_alt(parser);
  }
  [[nodiscard]] const PatNode& node(PatId id) const { return parser.ast.pats[id]; }
  // Dereferences `pat`, so a test must have checked `pat.ok()` first.
  [[nodiscard]] const PatNode& root() const { return parser.ast.pats[*pat]; }
  // Prints the tokens from the cursor to the end of the input, and is empty when the pattern took
  // everything. The spacing is the printer's, not the snippet's.
  [[nodiscard]] std::string rest() const {
    return std::string(to_source(lexed.tokens, parser.cursor.pos(), lexed.tokens.size()));
  }
};

TEST(Pat, KindsOfEveryForm) {
  struct Case {
    const char* src;
    PatKind kind;
  };
  // Near neighbours are the point of many rows. `(x)` is a Paren, but `(a,)` and `(..)` are
  // Tuples. `None` is an Ident because a bare name looks like a binding, while `self` alone is a
  // Path and `mut self` an Ident. The `|` rows keep their alternatives inside parentheses, since
  // this test parses without a top-level `|`.
  const Case cases[] = {
      {"x", PatKind::Ident},
      {"None", PatKind::Ident},
      {"ref x", PatKind::Ident},
      {"mut x", PatKind::Ident},
      {"ref mut x @ Some(y)", PatKind::Ident},
      {"r#type", PatKind::Ident},
      {"mut self", PatKind::Ident},
      {"_", PatKind::Wild},
      {"..", PatKind::Rest},
      {"&x", PatKind::Reference},
      {"&mut x", PatKind::Reference},
      {"&&x", PatKind::Reference},
      {"[a, .., b]", PatKind::Slice},
      {"[]", PatKind::Slice},
      {"(a, b)", PatKind::Tuple},
      {"(a,)", PatKind::Tuple},
      {"()", PatKind::Tuple},
      {"(..)", PatKind::Tuple},
      {"(a, ..)", PatKind::Tuple},
      {"(x)", PatKind::Paren},
      {"(a | b)", PatKind::Paren},
      {"(| a | b)", PatKind::Paren},
      {"Some(a)", PatKind::TupleStruct},
      {"a::B(..)", PatKind::TupleStruct},
      {"<T>::V(x)", PatKind::TupleStruct},
      {"S { a, b: c, .. }", PatKind::Struct},
      {"S { ref a, ref mut b, 0: c, #[cfg(x)] d }", PatKind::Struct},
      {"S {}", PatKind::Struct},
      {"E::V { .. }", PatKind::Struct},
      {"const { N + 1 }", PatKind::ConstBlock},
      {"1", PatKind::Lit},
      {"-1", PatKind::Lit},
      {"-2.5", PatKind::Lit},
      {"\"s\"", PatKind::Lit},
      {"b'a'", PatKind::Lit},
      {"true", PatKind::Lit},
      {"m!(x)", PatKind::Macro},
      {"a::m![x]", PatKind::Macro},
      {"m! { x }", PatKind::Macro},
      {"a::B", PatKind::Path},
      {"::a::B", PatKind::Path},
      {"<T as Tr>::C", PatKind::Path},
      {"Self::C", PatKind::Path},
      {"self", PatKind::Path},
      {"1..=5", PatKind::Range},
      {"1...5", PatKind::Range},
      {"..=b'z'", PatKind::Range},
      {"a..", PatKind::Range},
      {"0..10", PatKind::Range},
      {"..5", PatKind::Range},
      {"'a'..='z'", PatKind::Range},
      {"-5..=-1", PatKind::Range},
      {"A::MIN..=0", PatKind::Range},
      {"i32::MIN..", PatKind::Range},
      {"<T as Tr>::LO..=<T as Tr>::HI", PatKind::Range},
  };
  for (const Case& c : cases) {
    Parsed p(c.src);
    ASSERT_TRUE(p.pat.ok()) << c.src << ": " << p.pat.error().text();
    EXPECT_EQ(p.rest(), "") << c.src;
    EXPECT_EQ(p.root().kind, c.kind) << c.src;
    // Ranges are half-open token positions, so a root that covers the whole snippet runs from 0 to
    // the token count.
    EXPECT_EQ(p.root().range, (TokenRange{0, p.lexed.tokens.size()})) << c.src;
  }
}

TEST(Pat, WhereAPatternStops) {
  struct Case {
    const char* src;
    bool top_alt;
    const char* rest;
    PatKind kind;
  };
  // `a | b` is an Ident with `| b` left over when `top_alt` is false, and an Or when it is true. A
  // leading `|` makes an Or even with one alternative, and `||` is not taken as a separator. In `x
  // @ A | B` and `&a | b` the root is the Or, so `@` and `&` bind tighter than `|`.
  const Case cases[] = {
      {"a | b", false, "| b", PatKind::Ident},
      {"a | b", true, "", PatKind::Or},
      {"| a", true, "", PatKind::Or},
      {"A | B | C => x", true, "=> x", PatKind::Or},
      {"a || b", true, "|| b", PatKind::Ident},
      {"x in y", false, "in y", PatKind::Ident},
      {"x: u8", false, ": u8", PatKind::Ident},
      {"x = 1", false, "= 1", PatKind::Ident},
      {"Some(x) if y", true, "if y", PatKind::TupleStruct},
      {"a, b", false, ", b", PatKind::Ident},
      {"1.. , b", false, ", b", PatKind::Range},
      {"x @ A | B", true, "", PatKind::Or},
      {"&a | b", true, "", PatKind::Or},
  };
  for (const Case& c : cases) {
    Parsed p(c.src, c.top_alt);
    ASSERT_TRUE(p.pat.ok()) << c.src << ": " << p.pat.error().text();
    EXPECT_EQ(p.rest(), c.rest) << c.src;
    EXPECT_EQ(p.root().kind, c.kind) << c.src;
  }
}

TEST(Pat, RejectsWhatIsNotOnePattern) {
  struct Case {
    const char* src;
    const char* error;
  };
  // Some errors come from the pattern itself, such as `| a`. Others come from input left after a
  // complete pattern: in `x y` the parser takes `x`, and `y` is the unexpected token. The end of a
  // group counts as an end of input too, which is why `S { a: }` reports one although a `}`
  // follows.
  const Case cases[] = {
      {"", "unexpected end of input, expected pattern"},
      {"ref a | ref b", "unexpected token"},
      {"| a", "expected pattern"},
      {"x y", "unexpected token"},
      {"ref", "unexpected end of input, expected identifier"},
      {"ref Some(x)", "unexpected token"},
      {"mut 1", "expected identifier"},
      {"-x", "expected literal"},
      {"1..=", "unexpected end of input, expected range pattern bound"},
      {"(a b)", "expected one of: `,`, `|`"},
      {"S { a: }", "unexpected end of input, expected pattern"},
      {"S { .., a }", "unexpected token, expected `}`"},
      {"S { a b }", "expected one of: `,`, `}`"},
      {"S { ref a @ b }", "expected one of: `,`, `}`"},
      {"m!",
       "unexpected end of input, expected one of: parentheses, square brackets, curly braces"},
      {"fn", "expected pattern"},
      {"const x", "expected pattern"},
      {"x.y", "unexpected token"},
  };
  for (const Case& c : cases) {
    LexResult lexed = lex(c.src);
    Parser p(lexed.tokens);
    // `parse_all` also demands that nothing is left over, which `Parsed` does not.
    auto r = parse_all(p, [&] { return parse_pat_no_top_alt(p); });
    ASSERT_FALSE(r.ok()) << c.src;
    EXPECT_EQ(r.error().text(), c.error) << c.src;
  }
}

// Positions count from 0, so in `ref mut x @ _` the tokens `ref`, `mut` and `x` are 0, 1 and 2.
// Because 0 is a real position, a missing keyword is recorded as `kNoToken`.
TEST(Pat, BindingModesRecordTheirTokens) {
  Parsed a("ref mut x @ _");
  ASSERT_TRUE(a.pat.ok());
  EXPECT_EQ(a.root().by_ref, 0u);
  EXPECT_EQ(a.root().mutability, 1u);
  EXPECT_EQ(a.root().ident, 2u);
  ASSERT_NE(a.root().sub, kNoNode);
  EXPECT_EQ(a.node(a.root().sub).kind, PatKind::Wild);

  Parsed b("mut x");
  ASSERT_TRUE(b.pat.ok());
  EXPECT_EQ(b.root().by_ref, kNoToken);
  EXPECT_EQ(b.root().mutability, 0u);

  Parsed c("&mut &x");
  ASSERT_TRUE(c.pat.ok());
  EXPECT_EQ(c.root().kind, PatKind::Reference);
  // On a Reference, `mutability` is the `mut` that follows its own `&`. Here the outer one has it
  // at token 1, and the inner `&x`, tokens 2 and 3, has none.
  EXPECT_EQ(c.root().mutability, 1u);
  const PatNode& inner = c.node(c.root().sub);
  EXPECT_EQ(inner.kind, PatKind::Reference);
  EXPECT_EQ(inner.mutability, kNoToken);
  EXPECT_EQ(inner.range, (TokenRange{2, 4}));

  // `&&` is two joint puncts: two reference patterns.
  Parsed d("&&mut x");
  ASSERT_TRUE(d.pat.ok());
  const PatNode& second = d.node(d.root().sub);
  EXPECT_EQ(second.kind, PatKind::Reference);
  // The tokens are `&`, `&`, `mut` and `x`, so the `mut` at 2 belongs to the inner reference.
  EXPECT_EQ(second.mutability, 2u);
  EXPECT_EQ(d.node(second.sub).kind, PatKind::Ident);

  Parsed e("S { ref a, b: mut c }");
  ASSERT_TRUE(e.pat.ok());
  ASSERT_EQ(e.root().elems.size(), 2u);
  // Braces, commas and colons count as tokens: `S` is 0, `{` 1, `ref` 2, `a` 3, and the `mut`
  // before `c` is 7. The shorthand field `ref a` gets an Ident pattern of its own, like a field
  // written with a colon.
  EXPECT_EQ(e.node(e.root().elems[0]).by_ref, 2u);
  EXPECT_EQ(e.node(e.root().elems[0]).ident, 3u);
  EXPECT_EQ(e.node(e.root().elems[1]).mutability, 7u);
}

// A `..` in a tuple is an element of kind Rest, but in a struct pattern it is not counted in
// `elems`. A Paren keeps its inner pattern in `sub` and leaves `elems` empty.
TEST(Pat, ElementsOfContainers) {
  Parsed t("(a, ref b, ..)");
  ASSERT_TRUE(t.pat.ok());
  ASSERT_EQ(t.root().elems.size(), 3u);
  EXPECT_EQ(t.node(t.root().elems[2]).kind, PatKind::Rest);

  Parsed s("Some(A | B)");
  ASSERT_TRUE(s.pat.ok());
  ASSERT_EQ(s.root().elems.size(), 1u);
  EXPECT_EQ(s.node(s.root().elems[0]).kind, PatKind::Or);
  EXPECT_EQ(s.node(s.root().elems[0]).elems.size(), 2u);
  EXPECT_NE(s.root().path, kNoNode);

  Parsed p("(x)");
  ASSERT_TRUE(p.pat.ok());
  EXPECT_TRUE(p.root().elems.empty());
  EXPECT_EQ(p.node(p.root().sub).kind, PatKind::Ident);

  Parsed st("S { a, b: (c, d), .. }");
  ASSERT_TRUE(st.pat.ok());
  ASSERT_EQ(st.root().elems.size(), 2u);
  EXPECT_EQ(st.node(st.root().elems[1]).kind, PatKind::Tuple);
}

// The binding-mode walk of the pattern cleaner, to check that the tree gives it what it needs.
void collect_modes(const Parsed& p, PatId id, std::vector<TokenIndex>& out) {
  // Appends the positions of the `ref` and `mut` tokens below `id`. Missing ones are appended as
  // `kNoToken`, so the caller has to skip those.
  const PatNode& n = p.node(id);
  switch (n.kind) {
    case PatKind::Ident:
      out.push_back(n.by_ref);
      out.push_back(n.mutability);
      // An Ident has a `sub` only when it is written with `@`, so it is tested here, while a
      // Reference follows its own without a test.
      if (n.sub != kNoNode) collect_modes(p, n.sub, out);
      break;
    case PatKind::Reference:
      out.push_back(n.mutability);
      collect_modes(p, n.sub, out);
      break;
    case PatKind::Or:
    case PatKind::Slice:
    case PatKind::Tuple:
    case PatKind::TupleStruct:
    case PatKind::Struct:
      for (size_t i = 0; i < n.elems.size(); ++i) collect_modes(p, n.elems[i], out);
      break;
    // Paren ends up here, so the walk does not go inside it: `(ref x)` keeps its `ref`, whereas
    // the tuple `(ref x,)` loses it.
    default:
      break;
  }
}

// Returns the pattern without its binding modes, or the source with a note when the input is not
// exactly one pattern. `ref a | ref b` takes the second way, because the parse stops before the
// top-level `|` and `expect_end` fails.
std::string cleaned(std::string_view src) {
  Parsed p(src);
  Status end = p.parser.cursor.expect_end();
  if (!p.pat.ok() || !end.ok()) return std::string(src) + " (unchanged)";
  std::vector<TokenIndex> drop;
  collect_modes(p, *p.pat, drop);
  // One flag per token of the stream, indexed by token position. For `Some(ref a | ref b)` the
  // flags at 2 and 5 are set, and printing the rest gives `Some (a | b)`.
  syntax::Vec<bool> removed(p.lexed.tokens.size(), false);
  for (TokenIndex t : drop) {
    // `kNoToken` is no position in the stream, so it must not be used as an index.
    if (t != kNoToken) removed[t] = true;
  }
  TokenStream out;
  out.append_range_except(p.lexed.tokens, p.root().range, removed);
  return std::string(to_source(out));
}

TEST(Pat, TheCleanerExamples) {
  struct Case {
    const char* src;
    const char* out;
  };
  // The expected texts carry the printer's spacing, as in `Some (v)`. An unchanged result repeats
  // the source as written.
  const Case cases[] = {
      {"ref mut x", "x"},
      {"mut x", "x"},
      {"Some(ref v)", "Some (v)"},
      {"(ref a, mut b)", "(a , b)"},
      {"(ref a,)", "(a ,)"},
      {"&mut x", "& x"},
      {"&(ref a, ref b)", "& (a , b)"},
      {"S { ref a, b: mut c, .. }", "S {a , b : c , ..}"},
      {"[ref a, ref mut b @ ..]", "[a , b @ ..]"},
      {"ref x @ Some(ref y)", "x @ Some (y)"},
      {"Some(ref a | ref b)", "Some (a | b)"},
      {"(ref x)", "(ref x)"},
      {"&mut (ref x)", "& (ref x)"},
      {"ref a | ref b", "ref a | ref b (unchanged)"},
      {"_", "_"},
      {"None", "None"},
      {"1..=5", "1 ..= 5"},
      {"(ref x,)", "(x ,)"},
      {"&mut &mut x", "& & x"},
      {"Some(S { x: (ref y, mut z) })", "Some (S {x : (y , z)})"},
      {"x y", "x y (unchanged)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleaned(c.src), c.out) << c.src;
  }
}

// Printing an unchanged pattern gives back its tokens with their spans.
TEST(Pat, PrintsBackTheSameTokens) {
  const char* corpus[] = {
      "Some(ref mut x @ Foo { a: [1, 2, ..], b: (c,), .. })",
      "&&(a, b)",
      "Ok(v) | Err(Error::Io(v))",
      "[first, rest @ ..]",
      "Message::Move { x: 0..=10 | 20, y: _ }",
      "(-1..=1, 'a'..='z', b'0'..=b'9')",
      "<Self as Trait>::CONST",
      "Wrapper(const { 1 << 4 })",
      "Point { #[cfg(feature = \"z\")] z, x, y: ref mut yy }",
      "Tuple { 0: a, 1: ref b }",
      "std::option::Option::Some::<u8>(n)",
      "m!(a b c) | n![..] | o!{}",
  };
  for (const char* src : corpus) {
    SourceMap map;
    LexResult lexed = lex(src, map);
    ASSERT_FALSE(lexed.error.has_value()) << src;
    Parser parser(lexed.tokens);
    auto pat = parse_all(parser, [&] { return parse_pat(parser); });
    ASSERT_TRUE(pat.ok()) << src << ": " << pat.error().text();
    TokenStream out;
    // Prints only the root's range but compares with the whole input, so a root that leaves out
    // its first or last token fails.
    print_range(out, lexed.tokens, parser.ast.pats[*pat].range);
    EXPECT_TRUE(same_tokens(out, lexed.tokens)) << src;
  }
}

// Checks only that the whole expression is accepted, not the tree it gives. `let ... else` is a
// statement, so that snippet wraps it in a block.
TEST(Pat, PatternsInsideExpressions) {
  // Patterns reached through `let`, `match`, closures and `for`.
  const char* exprs[] = {
      "match v { (Some(ref a), _) | (_, Some(ref a)) => a, [.., last] => last, _ => 0 }",
      "if let Foo::Bar { ref x, .. } = y {}",
      "|&(a, b): &(u8, u8)| a + b",
      "for (i, &x) in v.iter().enumerate() {}",
      "{ let [a, b @ ..] = arr else { return }; }",
      "while let Some(x @ 1..=9) = it.next() {}",
  };
  for (const char* src : exprs) {
    LexResult lexed = lex(src);
    Parser p(lexed.tokens);
    auto e = parse_all(p, [&] { return parse_expr(p); });
    EXPECT_TRUE(e.ok()) << src << ": " << (e.ok() ? "" : e.error().text());
  }
}

}  // namespace
}  // namespace syntax
