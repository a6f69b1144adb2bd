/*
 * Runs parse_expr and parse_block over Rust source and checks how far they read, what kind of node
 * they record, and which error they give and where. parse_with lexes and parses one string and
 * reduces the result to an Outcome, and expect_stops compares what was left over for a whole
 * table. The rejection table goes through parse_all, so that leftover tokens count as an error
 * too. Tables with error positions, and the one for printing back, are handed to
 * testing::check_cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "tests/syntax/parse_case.h"

namespace syntax {
namespace {

// The outcome of one parse: what is left of the input after it, or the error text.
struct Outcome {
  // When this is false only error has been filled in; rest and kind still have their defaults and
  // say nothing about the input.
  bool ok = false;
  std::string rest;  // the tokens left, as source; empty when all were used
  std::string error;
  ExprKind kind = ExprKind::Other;
};

// With block set, parse_block is called, which takes no restriction, so r has no effect.
Outcome parse_with(std::string_view src, ExprRestriction r, bool block = false) {
  LexResult lexed = lex(src);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be used in
  // a function that returns one.
  EXPECT_FALSE(lexed.error.has_value()) << src;
  Parser p(lexed.tokens);
  auto e = block ? parse_block(p) : parse_expr(p, r);
  Outcome out;
  if (!e.ok()) {
    out.error = e.error().text();
    return out;
  }
  out.ok = true;
  // The result of a parse is an index into p.ast.exprs, so the kind has to be copied out before
  // the parser goes away.
  out.kind = p.ast.exprs[*e].kind;
  // Rendered to a string here because the tokens are destroyed when this function returns.
  out.rest = to_source(lexed.tokens, p.cursor.pos(), lexed.tokens.size());
  // The node covers exactly the tokens that were read.
  EXPECT_EQ(p.ast.exprs[*e].range.begin, 0u) << src;
  // The range excludes its end, so the end equals the cursor: for `a + b, c` the node covers
  // tokens 0 to 3 and the cursor stands on the comma, token 3.
  EXPECT_EQ(p.ast.exprs[*e].range.end, p.cursor.pos()) << src;
  return out;
}

// The leftover is compared in the spacing that to_source prints, not that of the input: `a..b..c`
// leaves `.. c`.
struct StopCase {
  const char* src;
  const char* rest;  // what parse_expr leaves
};

// The length is passed along because an array handed over as a pointer no longer knows its size.
void expect_stops(const StopCase* cases, size_t n, ExprRestriction r) {
  for (size_t i = 0; i < n; ++i) {
    Outcome o = parse_with(cases[i].src, r);
    // Not fatal, so one failing row doesn't hide the results of those after it.
    EXPECT_TRUE(o.ok) << cases[i].src << ": " << o.error;
    EXPECT_EQ(o.rest, cases[i].rest) << cases[i].src;
  }
}

// Stopping early is a success for parse_expr: it reads one expression and leaves the rest to its
// caller. A comma, a semicolon, `=>` and `->` end an expression, and so does a second `..`, since
// ranges don't chain.
TEST(Expr, StopsAtTheEndOfOneExpression) {
  // Some rows need special care in the parser. Rust lexes the `0.1` in `x.0.1` as one float
  // literal, which has to be taken as two tuple indices. In `if x {} else {} - 1` the subtraction
  // belongs to the expression and must be used up. `| | x` has to work like `|| x`, though its
  // bars are separate tokens. `&raw` alone is a reference to a variable, while `&raw const x` is a
  // raw borrow.
  const StopCase cases[] = {
      {"1", ""},
      {"a + b, c", ", c"},
      {"a + b * c - d / e % f << 2 & m | n ^ o", ""},
      {"f(a, b)[0].c", ""},
      {"a.b::<T>(c).d?.e", ""},
      {"x.0", ""},
      {"x.0.1", ""},
      {"x.0.1.2", ""},
      {"x.0 .1", ""},
      {"f().await.g()", ""},
      {"x as u8 + 1", ""},
      {"x as u8 as u16 ; y", "; y"},
      {"x as usize <= y, z", ", z"},
      {"-x as i64", ""},
      {"a..b", ""},
      {"..", ""},
      {"..=b", ""},
      {"a..", ""},
      {"a..=b", ""},
      {"a.., b", ", b"},
      {"a..b..c", ".. c"},
      {"a == (b == c)", ""},
      {"a < b && c > d || e", ""},
      {"a = b = c", ""},
      {"a += 1", ""},
      {"a <<= 2 ; b", "; b"},
      {"a >>= 2", ""},
      {"a |= b & c", ""},
      {"a & &b", ""},
      {"x => y", "=> y"},
      {"x -> y", "-> y"},
      {"if x {} else {} - 1", ""},
      {"if x { 1 } else if y { 2 } else { 3 }", ""},
      {"if let Some(x) = y && z {} , w", ", w"},
      {"if let A | B = x {}", ""},
      {"let P = e && c", ""},
      {"match x { A | B if c => 1, _ => {} }", ""},
      {"match x { Some(v) => v, None => return }", ""},
      {"match x { _ => {} _ => {} }", ""},
      {"match x { | A => 1, B => { 2 } C => 3 }", ""},
      {"match x { _ if a == b => {}, }", ""},
      {"match x { #[cfg(a)] _ => 1, }", ""},
      {"match x { 1..=5 => a, -1 => b, &[x, ..] => c }", ""},
      {"|a, b: u8| a + b, c", ", c"},
      {"|| x", ""},
      {"| | x", ""},
      {"move || x", ""},
      {"async move |x| {}", ""},
      {"async |x| x", ""},
      {"|x| -> u8 { x } , y", ", y"},
      {"|(a, b), &c| a", ""},
      {"async { 1 }", ""},
      {"async move { x.await }", ""},
      {"unsafe { f() }", ""},
      {"const { 3 }", ""},
      {"'a: loop { break 'a 1; }", ""},
      {"'a: { break 'a; }", ""},
      {"loop { continue }", ""},
      {"while let Some(x) = it.next() { }", ""},
      {"'outer: for (i, x) in v.iter().enumerate() { continue 'outer; }", ""},
      {"for x in 0.. {}", ""},
      {"return", ""},
      {"return x , y", ", y"},
      {"break", ""},
      {"break 'a", ""},
      {"m!(a, b)", ""},
      {"m![1; 3]", ""},
      {"m! { x } , y", ", y"},
      {"a::b!(x).c", ""},
      {"a != b", ""},
      {"[a, b]", ""},
      {"[a, b,]", ""},
      {"[]", ""},
      {"[0u8; N * 2]", ""},
      {"(a, b, c)", ""},
      {"()", ""},
      {"(a,)", ""},
      {"S { a, b: 1, ..base }", ""},
      {"S { 0: x, ..Default::default() }", ""},
      {"S { a, .. }", ""},
      {"S {}", ""},
      {"&mut x", ""},
      {"&raw const x", ""},
      {"&raw mut x", ""},
      {"&raw", ""},
      {"&&x", ""},
      {"*p = 1", ""},
      {"!x", ""},
      {"-----x", ""},
      {"<T as Trait>::method(x)", ""},
      {"<T>::C", ""},
      {"::std::mem::drop(x)", ""},
      {"Vec::<u8>::new()", ""},
      {"self.0", ""},
      {"Self::X", ""},
      {"crate::f()", ""},
      {"super::X", ""},
      {"_ = f()", ""},
      {"#[attr] x", ""},
      {"yield x", ""},
      {"{ let x = 1; x }", ""},
      {"{ let Some(x) = y else { return; }; x }", ""},
      {"{ let x: Vec<u8>; }", ""},
      {"{ #![allow(x)] ;; }", ""},
      {"{ if a {} -1 }", ""},
      {"{ match x {}.len() }", ""},
      {"{ {} (a, b) }", ""},
      {"{ m! {} [x] }", ""},
      {"{ fn f() {} struct S; impl S {} const X: u8 = { 1 } + 1; use a::{b, c}; x }", ""},
      {"{ macro_rules! m { () => {} } m!() }", ""},
      {"{ pub(crate) fn f() {} static S: u8 = 1; }", ""},
      {"{ static || 1; const { 2 } }", ""},
      {"{ #[inline] fn f() {} #[cfg(a)] let x = 1; }", ""},
      {"{ async fn f() {} unsafe fn g() {} unsafe { h() } }", ""},
      {"{ x.await? ; }", ""},
      {"\"abc\".len()", ""},
      {"try!(f()).g()", ""},
      {"1.0 + 2.5e3", ""},
  };
  expect_stops(cases, std::size(cases), ExprRestriction::None);
}

// In the head of an `if` or `match` the brace after the expression opens the body, so NoStruct
// must leave it unread. Parentheses, brackets and call arguments lift the restriction inside them:
// `(S { a: 1 }) {}` reads the first brace and leaves the second. With `return {}` and `0.. {}` the
// operand is optional, and the brace must not be taken for it.
TEST(Expr, NoStructLiteralsInConditions) {
  const StopCase cases[] = {
      {"x {}", "{}"},
      {"a == b {}", "{}"},
      {"a::B {}", "{}"},
      {"(S { a: 1 }) {}", "{}"},
      {"f(S {}) {}", "{}"},
      {"[S {}] {}", "{}"},
      {"0.. {}", "{}"},
      {"let Some(x) = y {}", "{}"},
      {"let S { a } = y {}", "{}"},
      {"|x| x {}", "{}"},
      {"return {}", "{}"},
      {"match x {} {}", "{}"},
  };
  // The same restriction applies to the whole table, as if each row stood in a condition.
  expect_stops(cases, std::size(cases), ExprRestriction::NoStruct);
  // Unrestricted, the same brace is a struct literal.
  EXPECT_EQ(parse_with("x {}", ExprRestriction::None).rest, "");
  // Here the caller sets no restriction; the `if` applies it to its own condition. The first brace
  // pair is therefore the body, and the second is left.
  EXPECT_EQ(parse_with("if x == S {} {}", ExprRestriction::None).rest, "{}");
}

// Each row has to fail, either in parse_expr or because parse_all finds tokens after the
// expression.
TEST(Expr, Rejects) {
  struct Case {
    const char* src;
    const char* error;
  };
  // The same expectation is worded in two ways: `,` gives `expected expression`, while an empty
  // input or `a +` puts `unexpected end of input` in front. Running out inside a group counts as
  // the end too, as in `S { a: }`. Comparisons can't be chained even when the operators differ,
  // but parentheses allow it, which the row `a == (b == c)` in the first table covers.
  const Case cases[] = {
      {"", "unexpected end of input, expected expression"},
      {",", "expected expression"},
      {"fn", "expected expression"},
      {"a +", "unexpected end of input, expected expression"},
      {"a == b == c", "comparison operators cannot be chained"},
      {"a < b > c", "comparison operators cannot be chained"},
      {"a == b != c", "comparison operators cannot be chained"},
      {"if x", "unexpected end of input, expected curly braces"},
      {"if x {} else y", "expected one of: curly braces, `if`"},
      {"match x { a b }", "expected one of: `=>`, `if`, `|`"},
      {"match x { _ => 1 _ => 2 }", "expected one of: `,`, `}`"},
      {"|x| -> u8 x", "expected curly braces"},
      {"f(a b)", "expected `,`"},
      {"[a b]", "expected one of: `,`, `;`"},
      {"x.", "unexpected end of input, expected identifier, `await` or a tuple index"},
      {"x.1e3", "expected identifier, `await` or a tuple index"},
      {"S { a: }", "unexpected end of input, expected expression"},
      {"S { 0 }", "unexpected end of input, expected `:`"},
      {"m!",
       "unexpected end of input, expected one of: parentheses, square brackets, curly braces"},
      {"async x", "expected one of: curly braces, `|`, `move`"},
      {"{ a b }", "expected `;`"},
      {"{ let x = 1 }", "unexpected end of input, expected `;`"},
      {"(a b)", "expected `,`"},
      {"x...y", "unexpected token"},
  };
  for (const Case& c : cases) {
    LexResult lexed = lex(c.src);
    Parser p(lexed.tokens);
    auto e = parse_all(p, [&] { return parse_expr(p); });
    // Fatal, because the next line reads the error, which exists only after a failed parse.
    ASSERT_FALSE(e.ok()) << c.src;
    EXPECT_EQ(e.error().text(), c.error) << c.src;
  }
}

// Lit and Path are given only to an expression that is nothing else. A sign, parentheses, a call
// or a field access make it Other, so `-1` and `(1)` are not literals here. `true` is a literal,
// but the raw identifier `r#true` is a path.
TEST(Expr, KindTellsALoneLiteralOrPath) {
  struct Case {
    const char* src;
    ExprKind kind;
  };
  const Case cases[] = {
      {"1", ExprKind::Lit},
      {"\"s\"", ExprKind::Lit},
      {"r#\"s\"#", ExprKind::Lit},
      {"b'x'", ExprKind::Lit},
      {"1.5f32", ExprKind::Lit},
      {"true", ExprKind::Lit},
      {"false", ExprKind::Lit},
      {"x", ExprKind::Path},
      {"a::b", ExprKind::Path},
      {"::a", ExprKind::Path},
      {"<T as U>::C", ExprKind::Path},
      {"r#true", ExprKind::Path},
      {"current_thread", ExprKind::Path},
      {"-1", ExprKind::Other},
      {"(1)", ExprKind::Other},
      {"1 + 2", ExprKind::Other},
      {"a::b()", ExprKind::Other},
      {"m!()", ExprKind::Other},
      {"S {}", ExprKind::Other},
      {"x.y", ExprKind::Other},
      {"!true", ExprKind::Other},
      {"[1]", ExprKind::Other},
      {"x as u8", ExprKind::Other},
      {"{ 1 }", ExprKind::Other},
  };
  for (const Case& c : cases) {
    Outcome o = parse_with(c.src, ExprRestriction::None);
    // Has to come first and be fatal: a failed parse keeps the default kind Other, which is also
    // what the later rows expect.
    ASSERT_TRUE(o.ok) << c.src << ": " << o.error;
    EXPECT_EQ(o.rest, "") << c.src;
    EXPECT_EQ(o.kind, c.kind) << c.src;
  }
}

// The node refers to its parts by index: lit is a position in the token stream, path a position in
// ast.paths.
TEST(Expr, LitAndPathRecordTheirTokens) {
  LexResult lexed = lex("4u8");
  Parser p(lexed.tokens);
  auto e = parse_expr(p);
  ASSERT_TRUE(e.ok());
  // Number and suffix form a single token, so `4u8` is token 0.
  EXPECT_EQ(p.ast.exprs[*e].lit, 0u);

  LexResult path = lex("a::b");
  Parser q(path.tokens);
  auto f = parse_expr(q);
  ASSERT_TRUE(f.ok());
  // kNoNode marks an expression without a path and must be ruled out before the value is used as
  // an index.
  ASSERT_NE(q.ast.exprs[*f].path, kNoNode);
  // Compared with the size of the stream, so the test needn't know how many tokens `::` takes.
  EXPECT_EQ(q.ast.paths[q.ast.exprs[*f].path].range, (TokenRange{0, path.tokens.size()}));
}

// A block may be empty or hold nothing but an inner attribute.
TEST(Expr, Blocks) {
  for (const char* src : {"{}", "{ x }", "{ let a = 1; a + 1 }", "{ #![inner] }"}) {
    Outcome o = parse_with(src, ExprRestriction::None, true);
    EXPECT_TRUE(o.ok) << src << ": " << o.error;
    EXPECT_EQ(o.rest, "") << src;
  }
  EXPECT_EQ(parse_with("x", ExprRestriction::None, true).error, "expected curly braces");
  // parse_block ends at the closing brace and doesn't go on to an operator, so `+ 1` is left over.
  EXPECT_EQ(parse_with("{} + 1", ExprRestriction::None, true).rest, "+ 1");
}

// Inside a group the parser sees the group's end as the end of its input. The error takes the span
// of the closing delimiter, so it points to where the operand is missing.
TEST(Expr, EndOfInputInsideAGroupPointsAtItsClose) {
  LexResult lexed = lex("(a +)");
  Parser p(lexed.tokens);
  auto e = parse_expr(p);
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error().text(), "unexpected end of input, expected expression");
  // Token 0 is the parenthesized group, so this is the span of its `)`.
  EXPECT_EQ(e.error().messages()[0].start_span, lexed.tokens.close_span(0));
}

TEST(Expr, ErrorsPointAtTheOffendingToken) {
  // parse_expr returns a node index, and range_of looks it up in the ast to give check_cases the
  // token range it works with.
  auto expr = [](Parser& p) { return testing::range_of(parse_expr(p), p.ast.exprs); };
  testing::check_cases("expression",
                       {
                           {"a == b == c", "comparison operators cannot be chained", "1:8"},
                           {"if x {} else y", "expected one of: curly braces, `if`", "1:14"},
                           {"f(a b)", "expected `,`", "1:5"},
                           {"(a +)", "unexpected end of input, expected expression", "1:5"},
                           {"a +", "unexpected end of input, expected expression", "call site"},
                           {"match x {\n  A => 1\n  B => 2\n}", "expected one of: `,`, `}`", "3:3"},
                           {"{ let x = 1 }", "unexpected end of input, expected `;`", "1:13"},
                           {"a b", "unexpected token", "1:3"},
                           {"f(a) g", "unexpected token", "1:6"},
                           {"[1, 2 3]", "expected `,`", "1:7"},
                           {"x.await.1e3", "expected identifier, `await` or a tuple index", "1:9"},
                       },
                       expr);
}

// Printing an expression's range gives back its tokens with their spans.
TEST(Expr, CorpusPrintsBackTheSameTokens) {
  auto expr = [](Parser& p) { return testing::range_of(parse_expr(p), p.ast.exprs); };
  // The rows are rich in operators of several characters, lifetimes and nested groups, where a
  // lost spacing or span would change the printed tokens.
  testing::check_cases(
      "expression",
      {
          {"Builder::new_multi_thread().enable_all().build().unwrap()", nullptr},
          {"async move { let (a, b) = join(f(), g()).await; a? + b? }", nullptr},
          {"|cx: &mut Context<'_>| -> Poll<()> { Poll::Ready(()) }", nullptr},
          {"match (a, b) { (Some(x), _) | (_, Some(x)) => x, (None, None) => 0 }", nullptr},
          {"[(); 4].map(|()| 0u8)", nullptr},
          {"&raw const *p as *const u8 as usize & !7", nullptr},
          {"-(1 << 3) .. -1 as i64", nullptr},
          {"'b: { if c { break 'b 1; } 2 }", nullptr},
      },
      expr);
}

// Expressions as they stand in real code: each reads to its end.
TEST(Expr, RealWorldCorpus) {
  // These rows combine what the tables above check one at a time: closures as arguments, `>>`
  // closing two generic lists in `collect::<Vec<_>>()`, a cast after `^`, labels inside nested
  // loops, and tuple indices written both apart and joined.
  const char* corpus[] = {
      "std::env::args().nth(1).unwrap_or_else(|| String::from(\"default\"))",
      "items.iter().filter(|x| **x > 0).map(|x| x * 2).collect::<Vec<_>>()",
      "match self { Self::A { x, .. } => x.len(), Self::B(ref v) if !v.is_empty() => v[0] }",
      "Box::pin(async move { let r = fut.await?; Ok::<_, Error>(r) })",
      "if let Some(ref mut s) = st.lock().unwrap().as_mut() { s.n += 1 } else { return Err(e) }",
      "unsafe { std::slice::from_raw_parts(ptr as *const u8, len) }",
      "(0..n).rev().step_by(2).fold(0u64, |acc, i| acc.wrapping_mul(31) ^ i as u64)",
      "loop { match rx.try_recv() { Ok(v) => break Some(v), Err(Empty) => continue, _ => break } }",
      "x.checked_add(y).ok_or(\"overflow\")? as usize",
      "&mut buf[start..end.min(buf.len())]",
      "!matches!(c, 'a'..='z' | 'A'..='Z' | '_')",
      "vec![0; 16].into_iter().enumerate().map(|(i, _)| i).sum::<usize>()",
      "Foo { a: 1, b: Bar { c: [1, 2, 3], ..Default::default() }, ..*self }",
      "'outer: while i < n { for j in 0..i { if v[j] == 0 { continue 'outer; } } i += 1; }",
      "<Vec<u8> as IntoIterator>::into_iter(v).len() as u32",
      "{ struct Guard; impl Drop for Guard { fn drop(&mut self) {} } let _g = Guard; body() }",
      "async { pick! { a = f() => a, b = g() => b } }",
      "a.0 .1 .2 + t.0.1",
  };
  for (const char* src : corpus) {
    // parse_with also checks that the node covers exactly the tokens read, so each row tests the
    // range as well.
    Outcome o = parse_with(src, ExprRestriction::None);
    EXPECT_TRUE(o.ok) << src << ": " << o.error;
    // Needed beside the check of ok, because a parser that stopped too early would still report
    // success and only leave tokens here.
    EXPECT_EQ(o.rest, "") << src;
  }
}

}  // namespace
}  // namespace syntax
