/*
 * Fixes the printer's output with small pieces of Rust source that `layout` lexes and prints as
 * whole streams. Three table-driven tests compare the result with exact text: first the spacing,
 * then line breaks and indentation, then constructs too long for one line. The remaining tests
 * cover the `indent` argument, the limit on indentation and very deep nesting, where properties of
 * the output are measured if the full text would be unwieldy. The tests share no state, so cases
 * can be added in any order.
 */
#include "tools/pretty_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/lexer.h"

namespace vornix::tool {
namespace {

// Lexing drops the whitespace of `source` but keeps whether two punctuation tokens touched, so a
// badly spaced input may expect tidy text, yet `> >` and `>>` are different inputs.
std::string layout(std::string_view source, uint32_t indent = 0) {
  syntax::LexResult lexed = syntax::lex(source);
  // A lex error fails the test without ending it, so the tokens returned so far are still printed;
  // the streamed source tells which input was bad.
  EXPECT_FALSE(lexed.error) << source;
  return pretty_print(lexed.tokens, {0, lexed.tokens.size()}, indent);
}

// Long strings are written as adjacent literals that the compiler joins, so the expected text has
// a line break only where `\n` is spelled out.
struct Case {
  const char* input;
  const char* expected;
};

// Inputs with several statements expect several lines, as a top-level `;` ends its line. The bars
// of `| | x` keep their gap: they were lexed apart, and printing `||` would make the first one
// joint.
TEST(PrettyPrint, SpacingOnOneLine) {
  const std::vector<Case> cases = {
      {"let x:Vec<Vec<u8>> =Vec::<u8>::new();", "let x: Vec<Vec<u8>> = Vec::<u8>::new();"},
      // Punctuation written apart stays apart, so the compiler sees the same spacing.
      {"let x:Vec<Vec<u8>>=Vec::<u8>::new();", "let x: Vec<Vec<u8>>= Vec::<u8>::new();"},
      {"let p : :: core :: pin :: Pin <& mut dyn :: core :: future :: Future < Output = ( ) >> "
       "= body ;",
       "let p: ::core::pin::Pin<&mut dyn ::core::future::Future<Output = ()>> = body;"},
      {"x . y ( a , b ) ?. await ;", "x.y(a, b)?.await;"},
      {"let r = & x ; let d = * p ; let n = - 1 ; let b = ! ok ;",
       "let r = &x;\nlet d = *p;\nlet n = -1;\nlet b = !ok;"},
      {"a-b*c&&d||e&f", "a - b * c && d || e & f"},
      {"if a < b && c > d {}", "if a < b && c > d {}"},
      {"let c = | a , b | a + b ; let d = move || x ; let e = | | x ;",
       "let c = |a, b| a + b;\nlet d = move || x;\nlet e = | | x;"},
      {"for i in 0 .. n {}", "for i in 0..n {}"},
      {"println ! ( \"{}\" , x ) ;", "println!(\"{}\", x);"},
      {"fn f < 'a > ( x : & 'a mut T ) -> & 'a T {}", "fn f<'a>(x: &'a mut T) -> &'a T {}"},
      {"fn f ( ) -> ! { loop { } }", "fn f() -> ! {\n    loop {}\n}"},
      {"pub ( crate ) struct S ( u8 ) ;", "pub(crate) struct S(u8);"},
      {"# [ cfg ( test ) ] #! [ allow ( x ) ]", "#[cfg(test)]\n#![allow(x)]"},
      {"let [a, b] = v [ 0 ] [ 1 ] ;", "let [a, b] = v[0][1];"},
      {"x as u8 + < T as Default >:: default ( )", "x as u8 + <T as Default>::default()"},
      {"use a :: { b , c :: { self , D } } ;", "use a::{b, c::{self, D}};"},
      {"let x = y >> 2 ; let z = a <= b ;", "let x = y >> 2;\nlet z = a <= b;"},
      // A `<` that compares opens no generics, however capitalised the name before it.
      {"A::B < -1; let b = A::B < c; let r = a >= b; X << 2; Y <= 3;",
       "A::B < -1;\nlet b = A::B < c;\nlet r = a >= b;\nX << 2;\nY <= 3;"},
      {"fn f<T: ?Sized, U: A + ?Sized>() where T: ?Sized {}",
       "fn f<T: ?Sized, U: A + ?Sized>() where T: ?Sized {}"},
      // In a pattern `|` separates alternatives; it is no closure.
      {"if let Some(|a|b) = x {} for (a|b) in v {} let c = |a| a|b;",
       "if let Some(| a | b) = x {}\nfor (a | b) in v {}\nlet c = |a| a | b;"},
      {"let c = const { 1 }; let d = unsafe { g() }; let e = async move { x.await };",
       "let c = const { 1 };\nlet d = unsafe { g() };\nlet e = async move { x.await };"},
  };
  // A mismatch does not stop the loop, so one run reports all failing cases. They share this
  // source line, hence the input is added to the message to tell them apart.
  for (const Case& c : cases) EXPECT_EQ(layout(c.input), c.expected) << c.input;
}

// Braces are laid out by context: in one match, `S { a: v }` stays inline as a struct literal
// while `{ g(); }` opens a block, and an empty `{}` stays closed. The field `b: u8` gets no
// trailing comma, because layout may not add tokens.
TEST(PrettyPrint, LinesAndIndentation) {
  const std::vector<Case> cases = {
      {"fn main() { let body = async { println!(\"Hello world\"); }; body }",
       "fn main() {\n"
       "    let body = async {\n"
       "        println!(\"Hello world\");\n"
       "    };\n"
       "    body\n"
       "}"},
      {"fn f() { if a { b(); } else if c { d } else { e } g(); }",
       "fn f() {\n"
       "    if a {\n"
       "        b();\n"
       "    } else if c {\n"
       "        d\n"
       "    } else {\n"
       "        e\n"
       "    }\n"
       "    g();\n"
       "}"},
      {"pub(super) enum Out<_0, _1> { _0(_0), _1(_1), Disabled, } pub(super) type Mask = u8;",
       "pub(super) enum Out<_0, _1> {\n"
       "    _0(_0),\n"
       "    _1(_1),\n"
       "    Disabled,\n"
       "}\n"
       "pub(super) type Mask = u8;"},
      {"struct P { a: HashMap<K, V>, b: u8 }",
       "struct P {\n"
       "    a: HashMap<K, V>,\n"
       "    b: u8\n"
       "}"},
      {"fn f() { match x { Some(v) if v > 3 => S { a: v }, None => { g(); } _ => {} } }",
       "fn f() {\n"
       "    match x {\n"
       "        Some(v) if v > 3 => S { a: v },\n"
       "        None => {\n"
       "            g();\n"
       "        }\n"
       "        _ => {}\n"
       "    }\n"
       "}"},
      {"fn f() { if let S { a, .. } = s { a } }",
       "fn f() {\n"
       "    if let S { a, .. } = s {\n"
       "        a\n"
       "    }\n"
       "}"},
      {"#[allow(x)] { use a::B; }", "#[allow(x)]\n{\n    use a::B;\n}"},
      {"macro_rules! m { ($x:expr) => { $x + 1 }; }",
       "macro_rules! m {\n"
       "    ($x:expr) => {\n"
       "        $x + 1\n"
       "    };\n"
       "}"},
      {"/// Says hello.\nfn f() {}", "/// Says hello.\nfn f() {}"},
      {"::core::compile_error! { \"bad\" } fn g() {}",
       "::core::compile_error! { \"bad\" }\nfn g() {}"},
      {"x(|a| { a; })", "x(|a| {\n    a;\n})"},
      {"match x { |A|B => {} Some(|c|d) if e|f => { g(); } _ => |x| x }",
       "match x {\n"
       "    | A | B => {}\n"
       "    Some(| c | d) if e | f => {\n"
       "        g();\n"
       "    }\n"
       "    _ => |x| x\n"
       "}"},
      // The error after stray tokens of an item returned as written starts its own line.
      {"fn main() {} extra ::core::compile_error! { \"unexpected token\" }",
       "fn main() {}\nextra\n::core::compile_error! { \"unexpected token\" }"},
  };
  for (const Case& c : cases) EXPECT_EQ(layout(c.input), c.expected) << c.input;
}

// A chain that is too long breaks before the dot of each call after the first, one level deeper
// than its statement: 8 spaces inside a function body. A long list puts each entry on its own
// line, again without a trailing comma. The last case guards against breaking too eagerly.
TEST(PrettyPrint, LongListsAndChainsBreak) {
  const std::vector<Case> cases = {
      {"fn f() { return Builder::new_multi_thread().enable_all().build().expect(\"Failed "
       "building the Runtime\").block_on(body); }",
       "fn f() {\n"
       "    return Builder::new_multi_thread()\n"
       "        .enable_all()\n"
       "        .build()\n"
       "        .expect(\"Failed building the Runtime\")\n"
       "        .block_on(body);\n"
       "}"},
      {"#[allow(clippy::expect_used, clippy::diverging_sub_expression, clippy::needless_return, "
       "clippy::unwrap_in_result)] {}",
       "#[allow(\n"
       "    clippy::expect_used,\n"
       "    clippy::diverging_sub_expression,\n"
       "    clippy::needless_return,\n"
       "    clippy::unwrap_in_result\n"
       ")]\n"
       "{}"},
      // Short ones stay on their line.
      {"fn f() { a.b().c(); g(x, y); }", "fn f() {\n    a.b().c();\n    g(x, y);\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(layout(c.input), c.expected) << c.input;
}

TEST(PrettyPrint, LaterLinesTakeTheGivenIndent) {
  // The first line gets no indent, since the caller has already placed it. The body line gets 4 +
  // 4 = 8 spaces and the closing brace 4.
  EXPECT_EQ(layout("fn f() { g(); }", 4), "fn f() {\n        g();\n    }");
}

TEST(PrettyPrint, IndentationStopsGrowing) {
  std::string source = "fn f() ";
  // Every level holds a statement, so each brace group must break and ask for a deeper indent.
  for (int i = 0; i < 40; ++i) source += "{ a; ";
  source += std::string(40, '}');
  std::string out = layout(source);
  size_t widest = 0;
  for (size_t start = 0; start < out.size();) {
    // The last line has no newline; `find` then returns `npos`, which is clamped to the size so
    // that the next `start` lies past the end and the loop stops.
    size_t end = std::min(out.find('\n', start), out.size());
    widest = std::max(widest, out.find_first_not_of(' ', start) - start);
    start = end + 1;
  }
  // Without a limit the innermost `a;`, at level 40, would start at column 160.
  EXPECT_LT(widest, 40 * 4u);
  // The lower bound keeps the limit from being set so low that ordinary nesting of up to ten
  // levels looks flat.
  EXPECT_GT(widest, 10 * 4u);
}

TEST(PrettyPrint, DeepNestingNeedsNoDeepStack) {
  // Deep enough that one stack frame per level would be likely to overflow, in the lexer as well
  // as in the printer.
  constexpr int kDepth = 200000;
  std::string source(kDepth, '(');
  source += std::string(kDepth, ')');
  std::string out = layout(source);
  // Equal length means no space or line break was put between the parentheses.
  EXPECT_EQ(out.size(), source.size());
}

}  // namespace
}  // namespace vornix::tool
