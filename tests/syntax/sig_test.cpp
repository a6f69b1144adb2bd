// Function signatures: qualifiers, receivers, parameters, variadics, return types and where
// clauses, with the token positions a signature records.

#include "tests/syntax/parse_case.h"

namespace syntax {
namespace {

using testing::check_cases;

Result<TokenRange> sig_range(Parser& p) {
  auto sig = parse_signature(p);
  if (!sig.ok()) return std::move(sig).error();
  return sig->range;
}

TEST(Signature, AcceptsWhatRustcAccepts) {
  check_cases("signature",
              {
                  {"fn f()", nullptr},
                  {"async fn main()", nullptr},
                  {"const async unsafe extern \"C\" fn f()", nullptr},
                  {"const fn f()", nullptr},
                  {"unsafe extern fn f()", nullptr},
                  {"extern \"system\" fn f()", nullptr},
                  {"fn r#match()", nullptr},
                  {"fn f<'a, T: Clone, const N: usize>(x: &'a [T; N]) -> Vec<T>", nullptr},
                  {"fn f(self)", nullptr},
                  {"fn f(mut self)", nullptr},
                  {"fn f(&self)", nullptr},
                  {"fn f(&mut self, x: u8)", nullptr},
                  {"fn f(&'a self)", nullptr},
                  {"fn f(&'a mut self,)", nullptr},
                  {"fn f(self: Box<Self>)", nullptr},
                  {"fn f(mut self: Pin<&mut Self>)", nullptr},
                  {"fn f(self::A(x): self::A)", nullptr},
                  {"fn f((a, b): (u8, u8), [c, ..]: [u8; 2], S { d, .. }: S, _: u8)", nullptr},
                  {"fn f(mut x: u8, ref y: u8, &z: &u8, &mut w: &mut u8)", nullptr},
                  {"fn f(#[a] &self, #[cfg(x)] a: u8, #[attr] #[other] b: u16)", nullptr},
                  {"unsafe extern \"C\" fn printf(fmt: *const u8, ...)", nullptr},
                  {"unsafe extern \"C\" fn f(fmt: *const u8, args: ...)", nullptr},
                  {"unsafe extern \"C\" fn f(#[attr] ...)", nullptr},
                  {"fn f() -> impl Future<Output = ()> + Send", nullptr},
                  {"fn f() -> !", nullptr},
                  {"fn f() -> &'static dyn Fn() -> u8", nullptr},
                  {"fn f<T>(t: T) -> T where T: Copy + 'static, for<'a> &'a T: Add,", nullptr},
                  {"fn f() where", nullptr},
                  {"async fn f(x: impl AsRef<str>) -> Result<(), Box<dyn Error>>", nullptr},
              },
              sig_range);
}

TEST(Signature, RefusesWithRustcLikeMessages) {
  check_cases(
      "signature",
      {
          {"", "unexpected end of input, expected `fn`", "call site"},
          {"struct S", "expected `fn`", "1:1"},
          {"async const fn f()", "expected `fn`", "1:7"},
          {"unsafe async fn f()", "expected `fn`", "1:8"},
          {"extern 1 fn f()", "expected string literal", "1:8"},
          {"fn", "unexpected end of input, expected identifier", "call site"},
          {"fn 3()", "expected identifier", "1:4"},
          {"fn match()", "expected identifier, found keyword `match`", "1:4"},
          {"fn f", "unexpected end of input, expected one of: `<`, parentheses", "call site"},
          {"fn f {}", "expected one of: `<`, parentheses", "1:6"},
          {"fn f<T> {}", "expected parentheses", "1:9"},
          {"fn f(x)", "unexpected end of input, expected `:`", "1:7"},
          {"fn f(x u8)", "expected `:`", "1:8"},
          {"fn f(x: u8 y: u8)", "expected `,`", "1:12"},
          {"fn f(x: u8, self)", "unexpected `self` parameter in function", "1:13"},
          {"fn f(..., x: u8)", "`...` must be the last argument of a C-variadic function", "1:11"},
          {"fn f(a: u8,) ->", "unexpected end of input, expected type", "call site"},
          {"fn f() -> &dyn A + B", "ambiguous `+` in a type", "1:11"},
          {"fn f() where T", "unexpected end of input, expected `:`", "call site"},
          {"fn f(#[a] )", "unexpected end of input, expected pattern", "1:11"},
          {"fn f(#a x: u8)", "expected square brackets", "1:7"},
          {"fn f() {}", "unexpected token", "1:8"},
      },
      sig_range);
}

TEST(Signature, RecordsTokenPositions) {
  LexResult lexed =
      lex("const async unsafe extern \"C\" fn f<T>(&self, x: T, ...) -> u8 where T: Copy");
  const TokenStream& ts = lexed.tokens;
  Parser p(ts);
  auto sig = parse_all(p, [&] { return parse_signature(p); });
  ASSERT_TRUE(sig.ok()) << sig.error().text();
  EXPECT_TRUE(ts.is_ident(sig->constness, "const"));
  EXPECT_TRUE(ts.is_ident(sig->asyncness, "async"));
  EXPECT_TRUE(ts.is_ident(sig->unsafety, "unsafe"));
  EXPECT_TRUE(ts.is_ident(sig->abi_extern, "extern"));
  EXPECT_EQ(ts.text(sig->abi_name), "\"C\"");
  EXPECT_TRUE(ts.is_ident(sig->fn_token, "fn"));
  EXPECT_TRUE(ts.is_ident(sig->ident, "f"));
  EXPECT_EQ(to_source(ts, sig->generics.params.begin, sig->generics.params.end), "< T >");
  EXPECT_EQ(to_source(ts, sig->generics.where_clause.begin, sig->generics.where_clause.end),
            "where T : Copy");
  EXPECT_TRUE(ts.is_group(sig->params_group));
  ASSERT_EQ(sig->inputs.size(), 2u);
  EXPECT_TRUE(sig->inputs[0].receiver);
  EXPECT_FALSE(sig->inputs[1].receiver);
  EXPECT_EQ(to_source(ts, sig->inputs[1].range.begin, sig->inputs[1].range.end), "x : T");
  EXPECT_NE(sig->inputs[1].pat, kNoNode);
  EXPECT_NE(sig->inputs[1].type, kNoNode);
  EXPECT_TRUE(ts.is_punct(sig->variadic, '.'));
  EXPECT_TRUE(ts.is_punct(sig->arrow, '-'));
  EXPECT_NE(sig->output, kNoNode);

  LexResult plain = lex("fn f(self: Box<Self>)");
  Parser q(plain.tokens);
  auto s = parse_signature(q);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->constness, kNoToken);
  EXPECT_EQ(s->asyncness, kNoToken);
  EXPECT_EQ(s->abi_extern, kNoToken);
  EXPECT_EQ(s->arrow, kNoToken);
  EXPECT_EQ(s->output, kNoNode);
  EXPECT_TRUE(s->generics.params.empty());
  EXPECT_TRUE(s->generics.where_clause.empty());
  ASSERT_EQ(s->inputs.size(), 1u);
  EXPECT_TRUE(s->inputs[0].receiver);
  EXPECT_NE(s->inputs[0].type, kNoNode);
}

TEST(Signature, PrintsWithoutAsyncOnceCleared) {
  LexResult lexed = lex("pub async unsafe fn f() -> u8");
  Parser p(lexed.tokens);
  ASSERT_TRUE(parse_visibility(p).ok());
  auto sig = parse_signature(p);
  ASSERT_TRUE(sig.ok());
  TokenStream out;
  print_signature(out, lexed.tokens, *sig);
  EXPECT_EQ(to_source(out), "async unsafe fn f () -> u8");
  sig->async_cleared = true;
  TokenStream cleared;
  print_signature(cleared, lexed.tokens, *sig);
  EXPECT_EQ(to_source(cleared), "unsafe fn f () -> u8");
}

}  // namespace
}  // namespace syntax
