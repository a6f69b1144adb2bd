// Function signatures: qualifiers, receivers, parameters, variadics, return types and where
// clauses, with the token positions a signature records.

#include "tests/syntax/parse_case.h"

namespace syntax {
namespace {

using testing::check_cases;

// Adapts parse_signature to the shape check_cases takes: a function from a parser to the token
// range that was read. The range ends where the signature ends, so a body or other trailing token
// is left for the caller to notice.
Result<TokenRange> sig_range(Parser& p) {
  auto sig = parse_signature(p);
  // The error is moved into a result of another type, and `sig` is not used again on this path.
  // The range below may be read only after this check.
  if (!sig.ok()) return std::move(sig).error();
  return sig->range;
}

// A nullptr message marks a row as accepted. The rows cover syntax alone, so `const async`
// together passes here. `self::A(x): self::A` starts with `self` but is a path pattern, so the
// parser has to look past that word before calling a parameter a receiver. A bare `where` with no
// predicates is also complete.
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

// Qualifiers have one order: const, async, unsafe, extern. In `async const fn f()` the parser is
// past `const` once it has read `async`, so it wants `fn` and points at column 7. Messages list
// what could still follow: after `fn f` both `<` and parentheses are possible, after `fn f<T>`
// just parentheses. `fn f() {}` fails at the brace in column 8, because a signature ends before
// its body.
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

// A signature stores indices into the token stream, not text, so the checks below look each one up
// in the stream it was parsed from.
TEST(Signature, RecordsTokenPositions) {
  // The source has all four qualifiers, generics, a receiver, a variadic, a return type and a
  // where clause, so that none of the fields checked after it is left at its absent value.
  LexResult lexed =
      lex("const async unsafe extern \"C\" fn f<T>(&self, x: T, ...) -> u8 where T: Copy");
  const TokenStream& ts = lexed.tokens;
  Parser p(ts);
  // parse_all turns leftover tokens into an error, so success here also means that the where
  // clause at the end was read. The lambda captures the parser by reference and moves the same
  // cursor.
  auto sig = parse_all(p, [&] { return parse_signature(p); });
  // An ASSERT leaves the test at once, which keeps the dereferences of `sig` below from touching a
  // failed result.
  ASSERT_TRUE(sig.ok()) << sig.error().text();
  EXPECT_TRUE(ts.is_ident(sig->constness, "const"));
  EXPECT_TRUE(ts.is_ident(sig->asyncness, "async"));
  EXPECT_TRUE(ts.is_ident(sig->unsafety, "unsafe"));
  EXPECT_TRUE(ts.is_ident(sig->abi_extern, "extern"));
  EXPECT_EQ(ts.text(sig->abi_name), "\"C\"");
  EXPECT_TRUE(ts.is_ident(sig->fn_token, "fn"));
  EXPECT_TRUE(ts.is_ident(sig->ident, "f"));
  // Both ranges are half-open and include their own markers: the angle brackets for the
  // parameters, the word `where` for the clause.
  EXPECT_EQ(to_source(ts, sig->generics.params.begin, sig->generics.params.end), "< T >");
  EXPECT_EQ(to_source(ts, sig->generics.where_clause.begin, sig->generics.where_clause.end),
            "where T : Copy");
  EXPECT_TRUE(ts.is_group(sig->params_group));
  // `...` is not an input. The list holds `&self` and `x: T`, and the variadic has its own field,
  // checked further down.
  ASSERT_EQ(sig->inputs.size(), 2u);
  EXPECT_TRUE(sig->inputs[0].receiver);
  EXPECT_FALSE(sig->inputs[1].receiver);
  // An input's range runs from its pattern to its type and leaves out the comma that follows.
  EXPECT_EQ(to_source(ts, sig->inputs[1].range.begin, sig->inputs[1].range.end), "x : T");
  EXPECT_NE(sig->inputs[1].pat, kNoNode);
  EXPECT_NE(sig->inputs[1].type, kNoNode);
  EXPECT_TRUE(ts.is_punct(sig->variadic, '.'));
  // `->` is two punctuation tokens, and the field holds the index of the first, the `-`.
  EXPECT_TRUE(ts.is_punct(sig->arrow, '-'));
  EXPECT_NE(sig->output, kNoNode);

  // The second source leaves out the optional parts. Here `fn` is token 0, a real index, so a
  // missing token needs the separate value kNoToken and a missing node kNoNode.
  LexResult plain = lex("fn f(self: Box<Self>)");
  Parser q(plain.tokens);
  auto s = parse_signature(q);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->constness, kNoToken);
  EXPECT_EQ(s->asyncness, kNoToken);
  EXPECT_EQ(s->abi_extern, kNoToken);
  EXPECT_EQ(s->arrow, kNoToken);
  EXPECT_EQ(s->output, kNoNode);
  // Missing generics and where clauses are empty ranges instead, so code that walks them needs no
  // special case.
  EXPECT_TRUE(s->generics.params.empty());
  EXPECT_TRUE(s->generics.where_clause.empty());
  ASSERT_EQ(s->inputs.size(), 1u);
  // A receiver with a written type is still marked as a receiver and has a type node too, so the
  // flag does not mean that the type is absent.
  EXPECT_TRUE(s->inputs[0].receiver);
  EXPECT_NE(s->inputs[0].type, kNoNode);
}

TEST(Signature, PrintsWithoutAsyncOnceCleared) {
  LexResult lexed = lex("pub async unsafe fn f() -> u8");
  Parser p(lexed.tokens);
  // Visibility has to be taken off first, since parse_signature starts at the qualifiers and would
  // meet `pub` where it wants `fn`. It is therefore not part of the signature and does not show up
  // in the printed text.
  ASSERT_TRUE(parse_visibility(p).ok());
  auto sig = parse_signature(p);
  ASSERT_TRUE(sig.ok());
  TokenStream out;
  print_signature(out, lexed.tokens, *sig);
  EXPECT_EQ(to_source(out), "async unsafe fn f () -> u8");
  // The flag changes what is printed from the same parsed signature: `async` drops out while
  // `unsafe` and the rest stay. Nothing is parsed again.
  sig->async_cleared = true;
  // A fresh stream keeps this printout apart from the first one, which was already written to
  // `out`.
  TokenStream cleared;
  print_signature(cleared, lexed.tokens, *sig);
  EXPECT_EQ(to_source(cleared), "unsafe fn f () -> u8");
}

}  // namespace
}  // namespace syntax

namespace syntax {
namespace {

// Signatures in the forms real code writes them (many after the Rust Reference's examples):
// each is read whole and prints back to exactly its tokens and spans.
TEST(Signature, CorpusRoundTrips) {
  // Many rows test where one part stops and the next begins. In `Box<dyn Fn() ->
  // Vec<Vec<Option<u8>>>>` four closing angles in a row end Option, two Vecs and the Box. In
  // `Box<dyn Fn(i32) -> i32 + Send + Sync + 'static>` the bounds after `i32` belong to the `dyn`
  // type, not to the return type.
  testing::check_cases(
      "corpus",
      {
          {"fn answer_to_life_the_universe_and_everything() -> i32", nullptr},
          {"fn first((value, _): (i32, i32)) -> i32", nullptr},
          {"const fn square(x: i32) -> i32", nullptr},
          {"async fn example(x: &str) -> usize", nullptr},
          {"extern \"Rust\" fn foo()", nullptr},
          {"unsafe extern \"C\" fn printf(format: *const c_char, args: ...) -> c_int", nullptr},
          {"fn foo<'a, T: ?Sized + 'a>(x: &'a T) -> impl Iterator<Item = &'a T> + 'a", nullptr},
          {"fn call_on_ref_zero<F>(f: F) where for<'a> F: Fn(&'a i32)", nullptr},
          {"fn generic<T: Default, const N: usize>() -> [T; N] where [T; N]: Default", nullptr},
          {"fn make_closure() -> Box<dyn Fn(i32) -> i32 + Send + Sync + 'static>", nullptr},
          {"fn apply<F: FnOnce(u8) -> u8>(f: F) -> u8", nullptr},
          {"fn takes(f: for<'a> fn(&'a str) -> &'a str, g: unsafe extern \"C\" fn(i32, ...) -> "
           "i32)",
           nullptr},
          {"fn ret_ref<'a>(self: &'a Rc<Self>) -> Option<&'a <Self as Deref>::Target>", nullptr},
          {"fn f(Point { x, y }: Point, [a, b, ..]: [u8; 4], &(ref c, mut d): &(u8, u8))", nullptr},
          {"fn weird(_: impl Fn() -> Box<dyn Fn() -> Vec<Vec<Option<u8>>>>) -> ()", nullptr},
          {"fn q<T>() -> <<T as Iterator>::Item as IntoIterator>::IntoIter where T: Iterator, "
           "T::Item: IntoIterator",
           nullptr},
          {"fn macros(x: my_type!(u8)) -> vec_of![u8]", nullptr},
          {"fn arrays(a: [[u8; 4]; { 2 * N }], b: [u8; size_of::<u64>() * 2]) -> [(); 0]", nullptr},
          {"fn ptrs(a: *const *mut u8, b: *mut [u8], c: *const dyn Any) -> *mut ()", nullptr},
          {"fn never() -> !", nullptr},
          {"fn tuple(x: (u8,), y: ((), ((),))) -> (u8, (u16, u32),)", nullptr},
          {"fn bounds<T>(t: T) where T: Clone + Send + Sync + 'static + ?Sized, 'b: 'a,", nullptr},
          {"async unsafe fn f<'a, 'b: 'a>(&'a mut self, other: &'b Self) -> Result<(), "
           "Box<dyn std::error::Error + Send + Sync>>",
           nullptr},
          {"fn gat<T: for<'a> LendingIterator<Item<'a> = &'a u8>>()", nullptr},
          {"fn assoc_const<T: Trait<N = 3>>()", nullptr},
          {"fn attrs(#[cfg(unix)] fd: RawFd, #[allow(unused)] _x: u8)", nullptr},
          {"fn lifetimes<'a: 'b + 'c, 'b, 'c>(x: &'a u8) -> &'b u8 where 'c: 'b", nullptr},
          {"fn raw(r#type: u8, r#match: r#fn) -> r#struct", nullptr},
          {"fn qualified(x: <Vec<u8> as IntoIterator>::Item, y: <[u8]>::Output)", nullptr},
          {"fn closures() -> impl for<'a> Fn(&'a u8) -> &'a u8", nullptr},
          {"fn paren_bound(x: Box<dyn (Fn()) + Send>)", nullptr},
          {"fn turbofish_len(x: [u8; Foo::<3>::LEN])", nullptr},
          {"fn consts<const B: bool = true, const C: char = 'x'>(x: Foo<{ B }, -1, 'c'>)", nullptr},
          {"fn pinned(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output>", nullptr},
          {"fn trait_objects(a: &dyn Fn(&u8) -> bool, b: &mut (dyn Write + Send))", nullptr},
          {"async fn main() -> Result<(), Box<dyn std::error::Error>>", nullptr},
          {"fn shifts(x: Vec<Vec<Vec<u8>>>, y: HashMap<u8, Vec<Vec<u8>>>) -> Vec<Vec<u8>>",
           nullptr},
      },
      sig_range);
}

}  // namespace
}  // namespace syntax

namespace syntax {
namespace {

// Every signature of a small corpus with any one token tree taken out, at any depth: the parser
// either reads it all or reports an error; it never stops early without one, and never crashes.
TEST(Signature, SurvivesAnyOneTreeTakenOut) {
  // Adjacent literals join, so these are two sources. The first starts with a visibility, the
  // second does not.
  const char* corpus[] = {
      "pub(crate) const async unsafe extern \"C\" fn f<'a, T: ?Sized + Iterator<Item = &'a u8>, "
      "const N: usize = 3>(#[a] &'a mut self, (x, y): (u8, [u16; N]), z: impl Fn(u8) -> u8 + "
      "Send, ...) -> Box<dyn for<'b> Fn(&'b u8) -> <T as Tr>::Out + 'a> where T: Clone, 'a: 'a",
      "fn g(f: unsafe extern \"C\" fn(a: u8, ...) -> !, m: m![x], p: *const [(); 0]) -> (u8,)",
  };
  for (const char* src : corpus) {
    LexResult lexed = lex(src);
    const TokenStream& ts = lexed.tokens;
    // The index steps through the tokens inside groups as well as the groups themselves, which is
    // how cuts reach any depth.
    for (TokenIndex i = 0; i < ts.size(); ++i) {
      syntax::Vec<bool> removed(ts.size(), false);
      // next_tree gives the index just past the tree at `i`: the next token for a single token,
      // past all the content for a group. In `m![x]`, removing the bracket group therefore removes
      // `x` with it.
      for (TokenIndex k = i; k < ts.next_tree(i); ++k) removed[k] = true;
      TokenStream cut;
      // The groups around the gap are rebuilt to fit their smaller content, so the cut is still a
      // well-formed stream.
      cut.append_range_except(ts, {0, ts.size()}, removed);
      Parser p(cut);
      auto vis = parse_visibility(p);
      // Visibility is optional, so this must hold for every cut. With `pub` gone, for example,
      // `(crate)` is left in place for the signature parser to refuse.
      ASSERT_TRUE(vis.ok());
      auto sig = parse_all(p, [&] { return parse_signature(p); });
      // Either outcome is fine. Without `const` the first source is still a signature, without its
      // leading `fn` it is not.
      if (sig.ok()) {
        // The indices belong to `cut`, the stream that was parsed, so the end is compared with its
        // size and not with that of `ts`.
        EXPECT_EQ(sig->range.end, cut.size()) << to_source(cut);
      } else {
        EXPECT_FALSE(sig.error().text().empty()) << to_source(cut);
      }
    }
  }
}

}  // namespace
}  // namespace syntax
