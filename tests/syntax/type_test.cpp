// Paths and types: what is accepted, what is refused with which message where, and that every
// accepted node prints back to exactly its tokens.

#include "tests/syntax/parse_case.h"

namespace syntax {
namespace {

using testing::check_cases;
using testing::range_of;

// parse_type returns the index of a node in the parser's type list, and range_of turns that into
// the tokens the node covers, or passes the error on.
Result<TokenRange> type_range(Parser& p) {
  return range_of(parse_type(p), p.ast.types);
}
// The same for the entry point that leaves a `+` outside parentheses to whoever asked for the
// type.
Result<TokenRange> type_no_bounds_range(Parser& p) {
  return range_of(parse_type_no_bounds(p), p.ast.types);
}

// Several rows differ by one token yet take different routes: `(u8)` is a parenthesized type and
// `(u8,)` a tuple. `Trait + Send` without `dyn` is read as a trait object. In `Array<u8, N>`
// syntax alone cannot tell whether `N` is a type or a constant, so the row asks just that it is
// read. Empty argument lists and a trailing `+` are accepted too.
TEST(Type, AcceptsEveryKind) {
  check_cases("type",
              {
                  {"u8", nullptr},
                  {"::std::vec::Vec<u8>", nullptr},
                  {"crate::a::B", nullptr},
                  {"self::a::B", nullptr},
                  {"super::super::a::B", nullptr},
                  {"Self", nullptr},
                  {"Self::Item", nullptr},
                  {"Vec<Vec<u8>>", nullptr},
                  {"Vec<Vec<Vec<u8>>>", nullptr},
                  {"Vec::<u8>", nullptr},
                  {"HashMap<K, V, S>", nullptr},
                  {"Foo<'a, 'static, T,>", nullptr},
                  {"Foo<>", nullptr},
                  {"Array<u8, 3>", nullptr},
                  {"Array<u8, -3>", nullptr},
                  {"Array<u8, { N + 1 }>", nullptr},
                  {"Array<u8, true>", nullptr},
                  {"Array<u8, 'c'>", nullptr},
                  {"Array<u8, N>", nullptr},
                  {"dyn Iterator<Item = u8>", nullptr},
                  {"impl Iterator<Item: Copy + 'static>", nullptr},
                  {"impl LendingIterator<Item<'a> = &'a u8>", nullptr},
                  {"impl Tr<N = 3>", nullptr},
                  {"impl Tr<N = { 1 + 2 }>", nullptr},
                  {"Box<dyn Fn(u8, &str) -> bool + Send + 'static>", nullptr},
                  {"Box<dyn FnMut()>", nullptr},
                  {"Box<dyn Fn(u8,) -> Vec<u8>>", nullptr},
                  {"<T as Trait>::Assoc", nullptr},
                  {"<T as ::a::Trait<u8>>::Assoc::Deeper<X>", nullptr},
                  {"<T>::Assoc", nullptr},
                  {"<Vec<u8> as IntoIterator>::Item", nullptr},
                  {"&u8", nullptr},
                  {"&'a mut [u8]", nullptr},
                  {"&&&mut &'static str", nullptr},
                  {"*const u8", nullptr},
                  {"*mut *const ()", nullptr},
                  {"[u8]", nullptr},
                  {"[u8; 4]", nullptr},
                  {"[[u8; N * 2]; { M }]", nullptr},
                  {"[u8; size_of::<u64>()]", nullptr},
                  {"()", nullptr},
                  {"(u8,)", nullptr},
                  {"(u8, String, Vec<u8>)", nullptr},
                  {"(u8, String,)", nullptr},
                  {"(u8)", nullptr},
                  {"((u8))", nullptr},
                  {"!", nullptr},
                  {"_", nullptr},
                  {"Vec<_>", nullptr},
                  {"impl Future<Output = ()> + Send + 'a", nullptr},
                  {"impl ?Sized + Trait", nullptr},
                  {"impl for<'a> Fn(&'a u8) -> &'a u8", nullptr},
                  {"impl (Trait) + Send", nullptr},
                  {"impl ~const Trait", nullptr},
                  {"impl Trait + use<'a, T>", nullptr},
                  {"dyn 'a + Trait", nullptr},
                  {"dyn Trait +", nullptr},
                  {"Box<Trait + Send>", nullptr},
                  {"Trait + Send + 'static", nullptr},
                  {"(Trait) + Send", nullptr},
                  {"for<'a> Fn(&'a u8) + Send", nullptr},
                  {"fn()", nullptr},
                  {"fn(u8) -> u8", nullptr},
                  {"unsafe fn(u8, ...)", nullptr},
                  {"extern fn()", nullptr},
                  {"unsafe extern \"C\" fn(a: u8, _: *const u8, ...) -> i32", nullptr},
                  {"for<'a> unsafe extern \"C\" fn(&'a u8) -> &'a u8", nullptr},
                  {"fn(#[cfg(x)] a: u8, #[attr] u16)", nullptr},
                  {"fn(u8,)", nullptr},
                  {"fn() -> !", nullptr},
                  {"fn() -> fn() -> u8", nullptr},
                  {"m!()", nullptr},
                  {"a::m![x; y]", nullptr},
                  {"m! { whatever + tokens }", nullptr},
                  {"r#type", nullptr},
                  {"Vec<r#fn>", nullptr},
                  {"Option<&'a dyn Any>", nullptr},
                  {"Result<(), Box<dyn std::error::Error + Send + Sync>>", nullptr},
                  {"Pin<&mut (dyn Future<Output = T> + 'a)>", nullptr},
              },
              type_range);
}

// An ambiguous `+` is reported at the start of the type it follows, not at the plus: `&dyn A + B`
// gives 1:1. Words such as `crate` and `super` may start a path but not follow `::`, except that
// `super` may repeat after `super`. An associated type binding takes a single name, so in
// `Vec<a::Item = u8>` the path is a finished argument and the `=` in column 13 is refused.
// `for<'a> u8 + 'a` is accepted, because `u8` is a path and can stand as a bound.
TEST(Type, RefusesWhatRustcRefuses) {
  check_cases(
      "type",
      {
          {"", "unexpected end of input, expected type", "call site"},
          {",", "expected type", "1:1"},
          {"u8 u8", "unexpected token", "1:4"},
          {"&dyn A + B", "ambiguous `+` in a type", "1:1"},
          {"&'a A + B", "ambiguous `+` in a type", "1:1"},
          {"*const dyn A + Send", "ambiguous `+` in a type", "1:1"},
          {"&impl A + B", "ambiguous `+` in a type", "1:1"},
          {"fn() -> impl A + B", "ambiguous `+` in a type", "1:1"},
          {"[u8] + Send", "expected a path on the left-hand side of `+`", "1:1"},
          {"*u8", "expected `mut` or `const` keyword in raw pointer type", "1:2"},
          {"*", "unexpected end of input, expected `mut` or `const` keyword in raw pointer type",
           "call site"},
          {"Vec<u8", "unexpected end of input, expected one of: `,`, `>`", "call site"},
          {"Vec<u8 u16>", "expected one of: `,`, `>`", "1:8"},
          {"(u8 u16)", "expected `,`", "1:5"},
          {"[u8; ]", "unexpected end of input, expected expression", "1:6"},
          {"[]", "unexpected end of input, expected type", "1:2"},
          {"[u8 u16]", "expected one of: `;`, `]`", "1:5"},
          {"[u8; 1 2]", "unexpected token, expected `]`", "1:8"},
          {"(u8, u16 ;)", "expected `,`", "1:10"},
          {"fn(u8 u8)", "expected `,`", "1:7"},
          {"fn(..., u8)", "expected `)`", "1:9"},
          {"fn", "unexpected end of input, expected parentheses", "call site"},
          {"unsafe u8", "expected `fn`", "1:8"},
          {"impl", "unexpected end of input, expected trait bound", "call site"},
          {"dyn 3", "expected trait bound", "1:5"},
          {"m!",
           "unexpected end of input, expected one of: parentheses, square brackets, curly braces",
           "call site"},
          {"a::", "unexpected end of input, expected identifier", "call site"},
          {"a::fn", "expected identifier, found keyword `fn`", "1:4"},
          {"a::crate", "expected identifier, found keyword `crate`", "1:4"},
          {"a::Self", "expected identifier, found keyword `Self`", "1:4"},
          {"a::super", "expected identifier, found keyword `super`", "1:4"},
          {"::crate::a", "expected identifier, found keyword `crate`", "1:3"},
          {"<T>::crate", "expected identifier, found keyword `crate`", "1:6"},
          {"<T as Trait>", "unexpected end of input, expected `::`", "call site"},
          {"<T Trait>::X", "expected one of: `as`, `>`", "1:4"},
          {"Vec<::>", "expected identifier", "1:7"},
          {"for<'a> u8 + 'a", nullptr},
          {"Fn<(u8) -> u8>", "expected one of: `,`, `>`", "1:9"},
          {"Vec<a::Item = u8>", "expected one of: `,`, `>`", "1:13"},
      },
      type_range);
}

// End of input inside a group is reported at the group's closing delimiter.
TEST(Type, EndOfInputInsideDelimitersPointsAtTheClosingOne) {
  // In `(u8, &)` the type after `&` is missing and the error lands on the `)` in column 7. In
  // `Fn(u8, ) ->` the group is already closed when the input ends, so there is no delimiter to
  // point at and the call site is used. The rows with a trailing comma show that a comma before
  // the closer does not demand another item.
  check_cases("type",
              {
                  {"(u8, u16, )", nullptr},
                  {"fn(a: )", "unexpected end of input, expected type", "1:7"},
                  {"Fn(u8, )", nullptr},
                  {"Fn(u8, ) ->", "unexpected end of input, expected type", "call site"},
                  {"[u8; 3 + ]", "unexpected end of input, expected expression", "1:10"},
                  {"(u8, &)", "unexpected end of input, expected type", "1:7"},
                  {"(u8, u16) x", "unexpected token", "1:11"},
              },
              type_range);
}

TEST(Type, NoBoundsStopsBeforePlus) {
  // In `x as u8 + 1` the cast takes a type without bounds and leaves `+ 1` to the expression.
  for (const char* src : {"u8 + 1", "dyn A + B", "impl A + B", "&u8 + 1"}) {
    LexResult lexed = lex(src);
    Parser p(lexed.tokens);
    // Called without parse_all, since here the tokens left behind are the result being tested.
    auto t = parse_type_no_bounds(p);
    ASSERT_TRUE(t.ok()) << src;
    // The cursor must stand exactly on the plus. For `dyn A + B` that means one bound was read,
    // and for `&u8 + 1` that the restriction also reaches the type behind the reference.
    EXPECT_TRUE(p.cursor.peek_punct('+')) << src;
  }
  // Parentheses lift the restriction: inside them the closing delimiter shows where the bounds
  // end, so `A + B` is read whole.
  testing::check_cases("no bounds", {{"(A + B)", nullptr}, {"&(dyn A + B)", nullptr}},
                       type_no_bounds_range);
}

// The first part checks the kind given to each form, the second follows the links from a node to
// its parts.
TEST(Type, RecordsTheKindAndItsParts) {
  struct KindCase {
    const char* src;
    TypeKind kind;
  };
  // The first token does not settle the kind. `(` can open a tuple or a parenthesized type, and
  // the comma in `(u8,)` decides. `for<'a>` can lead to a function pointer, as here, or to a trait
  // bound. `A + B` starts as a path and becomes a trait object at the plus.
  const KindCase cases[] = {
      {"a::B", TypeKind::Path},         {"<T>::A", TypeKind::Path},
      {"&mut u8", TypeKind::Reference}, {"*const u8", TypeKind::Ptr},
      {"[u8]", TypeKind::Slice},        {"[u8; 2]", TypeKind::Array},
      {"()", TypeKind::Tuple},          {"(u8,)", TypeKind::Tuple},
      {"(u8)", TypeKind::Paren},        {"!", TypeKind::Never},
      {"_", TypeKind::Infer},           {"impl A", TypeKind::ImplTrait},
      {"dyn A", TypeKind::TraitObject}, {"A + B", TypeKind::TraitObject},
      {"fn()", TypeKind::BareFn},       {"for<'a> fn(&'a u8)", TypeKind::BareFn},
      {"m!()", TypeKind::Macro},
  };
  for (const KindCase& c : cases) {
    LexResult lexed = lex(c.src);
    Parser p(lexed.tokens);
    auto t = parse_all(p, [&] { return parse_type(p); });
    ASSERT_TRUE(t.ok()) << c.src;
    // The result is an index into this parser's own tree, so it has to be looked up before the
    // parser goes out of scope at the end of the round.
    EXPECT_EQ(p.ast.types[*t].kind, c.kind) << c.src;
  }

  // Three types nested in one another: a reference to an array whose element is a path.
  LexResult lexed = lex("&'a mut [Vec<u8>; 3]");
  Parser p(lexed.tokens);
  auto t = parse_type(p);
  ASSERT_TRUE(t.ok());
  const TypeNode& r = p.ast.types[*t];
  // Mutability is kept as the index of the `mut` token, so it is looked up in the token stream and
  // not in the tree.
  EXPECT_TRUE(lexed.tokens.is_ident(r.mutability, "mut"));
  // Child types are indices into the same list as their parent. The ASSERT on the kind comes
  // before the length is used, because the fields that matter depend on the kind.
  const TypeNode& array = p.ast.types[r.elem];
  ASSERT_EQ(array.kind, TypeKind::Array);
  // The length is an expression and lives in a separate list. Using its index on the type list
  // would reach an unrelated node or run past the end.
  EXPECT_EQ(p.ast.exprs[array.len].kind, ExprKind::Lit);
  // The element's range covers its own tokens, without the brackets or the `; 3`.
  EXPECT_EQ(to_source(lexed.tokens, p.ast.types[array.elem].range.begin,
                      p.ast.types[array.elem].range.end),
            "Vec < u8 >");
}

// Takes the style as an extra argument, so the test below wraps it in lambdas that fix the style
// and leave the parser as the one parameter check_cases passes.
Result<TokenRange> path_range(Parser& p, PathStyle style) {
  return range_of(parse_path(p, style), p.ast.paths);
}

TEST(Path, StylesDecideWhereGenericArgumentsGo) {
  auto expr_style = [](Parser& p) { return path_range(p, PathStyle::Expr); };
  auto mod_style = [](Parser& p) { return path_range(p, PathStyle::Mod); };
  // In an expression `<` after a name may be a comparison, so arguments need `::` before them.
  // `a<u8>` therefore ends after `a`, and the `<` in column 2 is left over.
  check_cases("expr path",
              {
                  {"a::b::<u8>::c", nullptr},
                  {"Vec::<Vec<u8>>::new", nullptr},
                  {"f::<{ N }, 3, -1>", nullptr},
                  {"Self::new", nullptr},
                  {"self", nullptr},
                  {"<T as Default>::default", nullptr},
                  {"a<u8>", "unexpected token", "1:2"},
              },
              expr_style);
  // This style takes no generic arguments at all. For `a::<u8>` the error is at column 2, the
  // first colon, so the path ends before a `::` that no name follows instead of consuming it. A
  // leading `<T>` is refused at once for want of an identifier.
  check_cases("mod path",
              {
                  {"a::b", nullptr},
                  {"::a", nullptr},
                  {"a::<u8>", "unexpected token", "1:2"},
                  {"<T>::a", "expected identifier", "1:1"},
              },
              mod_style);
}

TEST(Path, RecordsSegmentsQselfAndArguments) {
  // Type style lets `<` follow a name directly, so `Assoc` can have arguments without `::`. The
  // last segment mixes four kinds of argument to check that they are told apart within one list.
  LexResult lexed = lex("<Vec<T> as a::Trait<'x>>::Assoc<Item = u8, N: Copy, 'b, 3>");
  Parser p(lexed.tokens);
  auto id = parse_all(p, [&] { return parse_path(p, PathStyle::Type); });
  ASSERT_TRUE(id.ok()) << id.error().text();
  const PathNode& path = p.ast.paths[*id];
  // The segments of the trait and those after the closing angle share one list: `a`, `Trait`,
  // `Assoc`.
  ASSERT_EQ(path.segments.size(), 3u);
  EXPECT_NE(path.qself, kNoNode);
  // The position counts the segments that belong to the trait inside the angle brackets. With `a`
  // and `Trait` it is 2, which is also the index of `Assoc`, the first segment outside.
  EXPECT_EQ(path.qself_position, 2u);
  EXPECT_EQ(lexed.tokens.text(path.segments[2].ident), "Assoc");
  // A segment refers to its arguments by index into another list of the tree.
  const GenericArgsNode& args = p.ast.generic_args[path.segments[2].args];
  ASSERT_EQ(args.args.size(), 4u);
  // What follows the name decides the kind: `Item = u8` binds an associated type, `N: Copy`
  // constrains one. The arguments are stored in source order.
  EXPECT_EQ(args.args[0].kind, GenericArgKind::AssocType);
  EXPECT_EQ(lexed.tokens.text(args.args[0].ident), "Item");
  EXPECT_EQ(args.args[1].kind, GenericArgKind::Constraint);
  EXPECT_EQ(args.args[2].kind, GenericArgKind::Lifetime);
  EXPECT_EQ(args.args[3].kind, GenericArgKind::Const);

  LexResult fn = lex("Fn(u8, u16) -> bool");
  Parser q(fn.tokens);
  auto fid = parse_path(q, PathStyle::Type);
  ASSERT_TRUE(fid.ok());
  // The `Fn(...)` form uses the same node type as angle brackets, but with the flag set, its types
  // in `inputs` and the return type in `output`. Code that reads arguments has to check the flag
  // to know which fields to use.
  const GenericArgsNode& paren = q.ast.generic_args[q.ast.paths[*fid].segments[0].args];
  EXPECT_TRUE(paren.parenthesized);
  EXPECT_EQ(paren.inputs.size(), 2u);
  EXPECT_NE(paren.output, kNoNode);
}

TEST(Path, ClosingAnglesNextToOtherPunctuation) {
  // `>>`, `>=` and `>>=` arrive as single `>` tokens joined to what follows; the arguments take
  // only the `>` they need.
  struct Rest {
    const char* src;
    const char* rest;
  };
  // In `Vec<Vec<u8>>= x` two angles are open, so both `>` are taken and `= x` remains. In
  // `Vec<u8>>= 1` one is open, so the second `>` stays joined to the `=`. The return type in `Fn()
  // -> u8>` must likewise leave a `>` that it did not open.
  const Rest cases[] = {
      {"Vec<Vec<u8>>= x", "= x"}, {"Vec<u8>= x", "= x"}, {"Vec<Vec<u8>>>", ">"},
      {"Vec<u8>>= 1", ">= 1"},    {"Fn() -> u8>", ">"},
  };
  for (const Rest& c : cases) {
    LexResult lexed = lex(c.src);
    Parser p(lexed.tokens);
    // Not wrapped in parse_all, which would refuse the very tokens this test wants left over.
    auto t = parse_type(p);
    ASSERT_TRUE(t.ok()) << c.src << ": " << t.error().text();
    // Prints from the cursor to the end of the stream, which shows both that enough was taken and
    // that nothing more was.
    EXPECT_EQ(to_source(lexed.tokens, p.cursor.pos(), lexed.tokens.size()), c.rest) << c.src;
  }
}

// Generic parameters already come back as a token range, so unlike types and paths no node has to
// be looked up.
Result<TokenRange> generics_range(Parser& p) {
  return parse_generic_params(p);
}
Result<TokenRange> where_range(Parser& p) {
  return parse_where_clause(p);
}

TEST(Generics, ParamsAndWhereClauses) {
  // Bounds may be empty, as in `<T:, U: >`. That is why `<T: 3>` does not complain about a missing
  // bound: the list ends at once and the parser wants `,` or `>` at column 5. In `<T =
  // Vec<Vec<u8>>>` the first two closing angles end the Vecs and the third ends the list. Angle
  // brackets are plain tokens, not groups, so running out of input in `<T` is reported at the call
  // site.
  check_cases("generic params",
              {
                  {"<>", nullptr},
                  {"<T>", nullptr},
                  {"<'a, 'b: 'a + 'static, T: 'a + ?Sized, U = u8, const N: usize = 3,>", nullptr},
                  {"<T: Iterator<Item = u8> + Clone, F: Fn(T) -> bool>", nullptr},
                  {"<T:, U: >", nullptr},
                  {"<#[cfg(x)] T, #[may_dangle] 'a>", nullptr},
                  {"<const N: usize = { 1 + 2 }, const M: i32 = -1, const K: usize = N>", nullptr},
                  {"<T: for<'a> Fn(&'a u8)>", nullptr},
                  {"<T: (Trait) + ?Sized>", nullptr},
                  {"<T = Vec<Vec<u8>>>", nullptr},
                  {"<T", "unexpected end of input, expected one of: `,`, `>`", "call site"},
                  {"<T U>", "expected one of: `,`, `>`", "1:4"},
                  {"<3>", "expected one of: lifetime, `const`, identifier", "1:2"},
                  {"<const N>", "expected `:`", "1:9"},
                  {"<const 'a: u8>", "expected identifier", "1:8"},
                  {"<fn>", "expected one of: lifetime, `const`, identifier", "1:2"},
                  {"<T: 3>", "expected one of: `,`, `>`", "1:5"},
              },
              generics_range);
  // Predicates and bounds may both be missing, but a colon may not: `where T:` is accepted and
  // `where T` is not. In `where T: A B` the clause ends after `A`, as no `+` or comma follows, and
  // `B` in column 12 is an unexpected token.
  check_cases("where clause",
              {
                  {"where", nullptr},
                  {"where T: Clone", nullptr},
                  {"where T: Clone,", nullptr},
                  {"where T: Clone + 'a, 'a: 'b + 'c, for<'x> &'x T: IntoIterator,", nullptr},
                  {"where Vec<T>: Debug, [T; N]: Sized, <T as Tr>::A: Copy", nullptr},
                  {"where T:", nullptr},
                  {"where T", "unexpected end of input, expected `:`", "call site"},
                  {"where 'a", "unexpected end of input, expected `:`", "call site"},
                  {"where T: A B", "unexpected token", "1:12"},
              },
              where_range);
}

}  // namespace
}  // namespace syntax

namespace syntax {
namespace {

// What a `$t:ty` fragment arrives as: the type inside a group without delimiters.
TokenStream with_invisible_group(std::string_view before, std::string_view inside,
                                 std::string_view after) {
  // The three pieces are lexed separately because a group without delimiters cannot be written as
  // source text. That also allows a piece such as `[` that is not balanced by itself only if the
  // lexer takes it.
  TokenStream ts;
  ts.append(lex(before).tokens);
  // What is appended between opening and closing becomes the group's content, so these calls have
  // to stay in this order. An empty `inside` gives an empty group.
  TokenIndex g = ts.open_group(Delimiter::None, Span::from_handle(7));
  ts.append(lex(inside).tokens);
  ts.close_group(g);
  ts.append(lex(after).tokens);
  return ts;
}

TEST(Type, ReadsThroughGroupsWithoutDelimiters) {
  struct GroupCase {
    const char* before;
    const char* inside;
    const char* after;
    const char* error;  // nullptr: accepted
  };
  // The group may hold a whole type or a part of one, and reading has to continue across its
  // edges. With `u8 u8` inside, the second `u8` is left over, and the message names no closer
  // because this group has none. After `&` an empty group counts as the end of input.
  const GroupCase cases[] = {
      {"&", "Vec<u8>", "", nullptr},
      {"Vec<", "u8", ">", nullptr},
      {"", "dyn Trait", "", nullptr},
      {"[", "u8", "; 3]", nullptr},
      {"", "u8", "", nullptr},
      {"", "u8 u8", "", "unexpected token"},
      {"&", "", "", "unexpected end of input, expected type"},
  };
  for (const GroupCase& c : cases) {
    TokenStream ts = with_invisible_group(c.before, c.inside, c.after);
    Parser p(ts);
    auto t = parse_all(p, [&] { return parse_type(p); });
    if (c.error != nullptr) {
      ASSERT_FALSE(t.ok()) << c.before << c.inside << c.after;
      EXPECT_EQ(t.error().text(), c.error);
      // A refused case has no type node, so the checks below do not apply to it.
      continue;
    }
    ASSERT_TRUE(t.ok()) << c.before << c.inside << c.after << ": " << t.error().text();
    TokenStream printed;
    print_range(printed, ts, p.ast.types[*t].range);
    // The range of the type is compared with the whole input, so losing a token before, inside or
    // after the group would fail here.
    EXPECT_TRUE(same_tokens(printed, ts)) << c.before << c.inside << c.after;
  }
}

TEST(Type, LeftoversInsideDelimitersNameTheCloser) {
  // Parentheses around a bound hold a single bound, so in `Box<dyn (Fn() + Send)>` the plus in
  // column 15 is already a leftover. When a visible delimiter is still open, the message says
  // which closer was expected.
  testing::check_cases("leftovers",
                       {
                           {"impl (Trait x)", "unexpected token, expected `)`", "1:13"},
                           {"[u8; N M]", "unexpected token, expected `]`", "1:8"},
                           {"Box<dyn (Fn() + Send)>", "unexpected token, expected `)`", "1:15"},
                       },
                       type_range);
}

}  // namespace
}  // namespace syntax
