// Reading the annotated function: attributes, visibility, signature, the body cut into raw
// statements, and printing it back with a replacement body.

#include "src/entry/item_fn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/printer.h"

namespace vornix::entry {
namespace {

using syntax::SourceMap;
using syntax::Span;
using syntax::TokenStream;

// Gives `line:column`, both counted from 1: the `;` of `fn f();` is at 1:7. The call site has a
// name of its own because it stands for no place in the snippet, and a position that the map
// cannot resolve becomes "?".
std::string where(const SourceMap& map, Span span) {
  if (span.is_call_site()) return "call site";
  auto range = map.range(span.position);
  if (!range) return "?";
  auto loc = map.location(range->lo);
  return std::to_string(loc.line) + ":" + std::to_string(loc.column);
}

// The ranges are indices into `source()`, so they must be read against that stream and no other.
// The spacing is the printer's, hence `a ;` for `a;`.
std::vector<std::string> stmts_of(const ItemFn& f) {
  std::vector<std::string> out;
  for (syntax::TokenRange r : f.stmts())
    out.emplace_back(syntax::to_source(f.source(), r.begin, r.end));
  return out;
}

struct StmtCase {
  const char* body;
  std::vector<std::string> stmts;
};

// The body is cut without parsing expressions, so `let = ;` passes and `if c { x } else { y } z`
// stays one statement. Semicolons inside a nested group do not cut, as in `|v| { v; v }`, and a
// lone `;` is a statement by itself. Inner attributes are taken out only at the start of the body:
// after `a;`, `#![q]` is an ordinary part of the next statement.
TEST(ItemFn, CutsTheBodyAtTopLevelSemicolonsOnly) {
  const StmtCase cases[] = {
      {"{}", {}},
      {"{ a; b }", {"a ;", "b"}},
      {"{ a; b; }", {"a ;", "b ;"}},
      {"{ ;; }", {";", ";"}},
      {"{ ; a }", {";", "a"}},
      {"{ if c { x } else { y } z }", {"if c {x} else {y} z"}},
      {"{ let f = |v| { v; v }; f(1) }", {"let f = | v | {v ; v} ;", "f (1)"}},
      {"{ a; #![q] b }", {"a ;", "#! [q] b"}},
      {"{ let = ; }", {"let = ;"}},
      {"{ f(a; b); [c; 2]; }", {"f (a ; b) ;", "[c ; 2] ;"}},
      {"{ #![q] #![r] }", {}},
      {"{ #![q] ; }", {";"}},
  };
  for (const StmtCase& c : cases) {
    auto src = syntax::lex(std::string("async fn f() ") + c.body);
    auto f = ItemFn::parse(std::move(src.tokens));
    ASSERT_TRUE(f.ok()) << c.body << ": " << f.error().text();
    EXPECT_EQ(stmts_of(*f), c.stmts) << c.body;
  }
}

TEST(ItemFn, ReadsAttributesVisibilityAndSignature) {
  auto src = syntax::lex(
      "#[p] #[doc = \"d\"] pub(crate) async unsafe fn f<T>(x: T) -> u8 "
      "where T: Copy { #![q] #![r] a; b }");
  auto f = ItemFn::parse(std::move(src.tokens));
  ASSERT_TRUE(f.ok()) << f.error().text();
  EXPECT_EQ(f->outer_attrs().size(), 2u);
  ASSERT_EQ(f->inner_attrs().size(), 2u);
  EXPECT_EQ(f->vis().kind, syntax::VisKind::Restricted);
  // `asyncness` holds a token index, with `kNoToken` meaning that the keyword is absent.
  EXPECT_NE(f->sig().asyncness, syntax::kNoToken);
  EXPECT_TRUE(f->source().is_ident(f->sig().ident, "f"));
  EXPECT_EQ(f->sig().inputs.size(), 1u);

  // `attrs()` lists the outer attributes first, then the inner ones, as pointers to the function's
  // own entries and not to copies. They must not be used after `f` is gone.
  syntax::Vec<const syntax::Attribute*> all = f->attrs();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], &f->outer_attrs()[0]);
  EXPECT_EQ(all[1], &f->outer_attrs()[1]);
  EXPECT_EQ(all[2], &f->inner_attrs()[0]);
  EXPECT_EQ(all[3], &f->inner_attrs()[1]);
  // Inner attributes stay inner here; only printing the function makes them outer.
  EXPECT_EQ(all[2]->style, syntax::AttrStyle::Inner);
}

struct ErrorCase {
  const char* src;
  const char* error;
  const char* at;
};

// Where the input runs out decides the place of the error. At the end of the whole input there is
// no token left to point at, so it is the call site; inside a group it is the closing delimiter,
// so `fn f(x) {}` reports 1:7, the `)`. Otherwise the error lies at the first token that does not
// fit, such as the second `pub` at 1:12.
TEST(ItemFn, PassesOnTheParserErrors) {
  const ErrorCase cases[] = {
      {"struct S;", "expected `fn`", "1:1"},
      {"fn f();", "expected curly braces", "1:7"},
      {"fn f() -> u8", "unexpected end of input, expected curly braces", "call site"},
      {"fn f() (x)", "expected curly braces", "1:8"},
      {"async fn f() {} x", "unexpected token", "1:17"},
      {"fn f() {} {}", "unexpected token", "1:11"},
      {"#[a b] fn f() {}", "unexpected token, expected `]`", "1:5"},
      {"#a fn f() {}", "expected square brackets", "1:2"},
      {"fn f() { #![a b] }", "unexpected token, expected `]`", "1:15"},
      {"pub(crate) pub fn f() {}", "expected `fn`", "1:12"},
      {"fn f(x) {}", "unexpected end of input, expected `:`", "1:7"},
      {"", "unexpected end of input, expected `fn`", "call site"},
  };
  for (const ErrorCase& c : cases) {
    SourceMap map;
    auto src = syntax::lex(c.src, map);
    // The text itself has to lex, so that the failure below can only come from the parser.
    ASSERT_FALSE(src.error.has_value()) << c.src;
    auto f = ItemFn::parse(std::move(src.tokens));
    ASSERT_FALSE(f.ok()) << c.src;
    EXPECT_EQ(f.error().text(), c.error) << c.src;
    EXPECT_EQ(where(map, f.error().messages()[0].start_span), c.at) << c.src;
  }
}

TEST(ItemFn, BodyPrintsTheStatementsInBracesAtTheBodySpan) {
  auto src = syntax::lex("fn f() { a; g(b) }");
  // Copied before the tokens are moved into `parse`, because the spans are compared with it
  // afterwards.
  TokenStream original = src.tokens;
  auto f = ItemFn::parse(std::move(src.tokens));
  ASSERT_TRUE(f.ok());
  TokenStream out;
  f->body().print(out);
  ASSERT_EQ(out.count_trees(), 1u);
  EXPECT_EQ(syntax::to_source(out), "{a ; g (b)}");
  const syntax::TokenIndex brace = 3;  // fn f () {
  ASSERT_TRUE(original.is_group(brace));
  // The printed group uses the body's whole span for its opening and closing delimiters too,
  // whereas `brace_token()` still holds the three original spans separately.
  EXPECT_EQ(out.span(0), original.span(brace));
  EXPECT_EQ(out.open_span(0), original.span(brace));
  EXPECT_EQ(out.close_span(0), original.span(brace));
  EXPECT_EQ(f->brace_token().whole, original.span(brace));
  EXPECT_EQ(f->brace_token().open, original.open_span(brace));
  EXPECT_EQ(f->brace_token().close, original.close_span(brace));
  // Every statement token keeps its own span.
  TokenStream content;
  content.append_range(original, brace + 1, original.group_end(brace));
  TokenStream printed_content;
  // The braces are the only tree in `out`, so everything from index 1 to the end is their content.
  printed_content.append_range(out, 1, out.size());
  EXPECT_TRUE(syntax::same_tokens(content, printed_content));

  auto empty = ItemFn::parse(syntax::lex("fn f() {}").tokens);
  ASSERT_TRUE(empty.ok());
  TokenStream braces;
  empty->body().print(braces);
  EXPECT_EQ(syntax::to_source(braces), "{}");
}

// The pieces come out in a fixed order: outer attributes, inner ones rewritten as outer, the
// header, visibility and signature, then one pair of braces around setup and block. Inner
// attributes have to move because the body they opened is replaced.
TEST(ItemFn, IntoTokensPrintsTheFunctionAroundANewBody) {
  auto src = syntax::lex("#[p] pub async fn f(x: u8) -> u8 { #![q] x }");
  TokenStream original = src.tokens;
  auto f = ItemFn::parse(std::move(src.tokens));
  ASSERT_TRUE(f.ok());
  // Clearing is a flag on the signature; the `async` token itself stays in the source stream and
  // is skipped when printing.
  f->sig().async_cleared = true;
  TokenStream header = syntax::lex("#[h]").tokens;
  TokenStream setup = syntax::lex("let s = 1;").tokens;
  TokenStream block = syntax::lex("run(s)").tokens;
  // Called on an rvalue: the function is used up here, so later checks look only at `original` and
  // `out`.
  TokenStream out =
      std::move(*f).into_tokens(std::move(header), std::move(setup), std::move(block));
  EXPECT_EQ(syntax::to_source(out),
            "# [p] #[q] # [h] pub fn f (x : u8) -> u8 {let s = 1 ; run (s)}");
  // The signature and attributes keep their spans; the new braces carry the body's.
  syntax::TokenIndex body = original.size() - 1;
  while (!original.is_group(body) || original.delimiter(body) != syntax::Delimiter::Brace) --body;
  // Searching backwards finds the body because neither body contains a brace group of its own.
  syntax::TokenIndex out_body = out.size() - 1;
  while (!out.is_group(out_body) || out.delimiter(out_body) != syntax::Delimiter::Brace) --out_body;
  EXPECT_EQ(out.span(out_body), original.span(body));
  EXPECT_EQ(out.open_span(out_body), original.span(body));
  EXPECT_EQ(out.close_span(out_body), original.span(body));
  EXPECT_EQ(out.span(0), original.span(0));                    // `#` of #[p]
  // The input ends in `#`, `!`, the bracket group, `q` and `x`, so the `#` is five from the end.
  // In the output it follows the three tokens of `#[p]`, at index 3, and the `!` is dropped.
  EXPECT_EQ(out.span(3), original.span(original.size() - 5));  // `#` of #![q]
}

// Without the flag the keyword is printed, and three empty streams still leave a pair of braces.
TEST(ItemFn, IntoTokensKeepsAsyncUnlessCleared) {
  auto f = ItemFn::parse(syntax::lex("async fn f() {}").tokens);
  ASSERT_TRUE(f.ok());
  TokenStream out = std::move(*f).into_tokens({}, {}, {});
  EXPECT_EQ(syntax::to_source(out), "async fn f () {}");
}

}  // namespace
}  // namespace vornix::entry

namespace vornix::entry {
namespace {

// Whole functions as real code writes them: the statements together are the body's content,
// token for token with their spans, and the function prints back (with its own statements as
// the new body) to exactly the input.
TEST(ItemFn, CorpusRoundTrips) {
  // None of these bodies starts with an inner attribute. One that did would break the comparison,
  // since such attributes belong to no statement and are printed ahead of the function.
  const char* corpus[] = {
      "#[vornix::main] async fn main() { println!(\"hello\"); }",
      "#[vornix::test(flavor = \"multi_thread\", worker_threads = 2)]\n"
      "async fn works() -> Result<(), Box<dyn std::error::Error>> {\n"
      "    let x = async { 1 }.await;\n"
      "    assert_eq!(x, 1);\n"
      "    Ok(())\n"
      "}",
      "/// Documented.\n#[inline] pub(crate) async unsafe fn f<'a, T: Send + 'a>(x: &'a T) -> "
      "&'a T where T: Sync { let _ = match x { _ => 1 }; x }",
      "pub async fn g(mut self: Box<Self>, (a, b): (u8, u8)) { loop { break; } ; ; }",
      "async fn h() { let v = vec![1; 3]; for i in v { if i > 0 { continue } } }",
      "async fn weird() { } ",
  };
  for (const char* src : corpus) {
    syntax::SourceMap map;
    auto lexed = syntax::lex(src, map);
    ASSERT_FALSE(lexed.error.has_value()) << src;
    TokenStream original = lexed.tokens;
    auto f = ItemFn::parse(std::move(lexed.tokens));
    ASSERT_TRUE(f.ok()) << src << ": " << f.error().text();

    TokenStream body;
    for (syntax::TokenRange r : f->stmts()) body.append_range(f->source(), r);
    syntax::TokenIndex last = 0;
    // Stepping from tree to tree leaves `last` at the final one, which is the body. Its content
    // runs from `last + 1` up to `group_end(last)`.
    for (syntax::TokenIndex i = 0; i < original.size(); i = original.next_tree(i)) last = i;
    TokenStream content;
    content.append_range(original, last + 1, original.group_end(last));
    EXPECT_TRUE(syntax::same_tokens(body, content)) << src;
    TokenStream setup = body;
    // The function's own statements go in as the setup, with no header and no block, and `async`
    // is not cleared, so nothing but the braces is newly made.
    TokenStream out = std::move(*f).into_tokens({}, std::move(setup), {});

    // Printed back, only the body's braces differ: they carry the body's whole span.
    EXPECT_EQ(syntax::to_source(out), syntax::to_source(original)) << src;
    TokenStream head, original_head;
    // The cut falls just before the body group: behind it come the group token itself and
    // `content.size()` tokens, hence the extra 1.
    head.append_range(out, 0, out.size() - content.size() - 1);
    original_head.append_range(original, 0, last);
    EXPECT_TRUE(syntax::same_tokens(head, original_head)) << src;
  }
}

}  // namespace
}  // namespace vornix::entry

namespace vornix::entry {
namespace {

// A group without delimiters (what a macro's `$e` becomes) is one tree of the body: the
// semicolons inside it do not cut.
TEST(ItemFn, GroupsWithoutDelimitersAreTakenWhole) {
  // Built by hand, since source text has no way to write a group without delimiters. The inner
  // group has to be closed before the body that contains it.
  TokenStream item = syntax::lex("fn f()").tokens;
  syntax::TokenIndex body = item.open_group(syntax::Delimiter::Brace, Span::from_handle(90));
  item.append(syntax::lex("a;").tokens);
  syntax::TokenIndex none = item.open_group(syntax::Delimiter::None, Span::from_handle(91));
  item.append(syntax::lex("b; c").tokens);
  item.close_group(none);
  item.append(syntax::lex("d; e").tokens);
  item.close_group(body);

  auto f = ItemFn::parse(std::move(item));
  ASSERT_TRUE(f.ok()) << f.error().text();
  // The statements are `a;`, then the group together with `d;`, then `e`. If the `;` inside the
  // group did cut, there would be four.
  ASSERT_EQ(f->stmts().size(), 3u);
  EXPECT_EQ(stmts_of(*f)[0], "a ;");
  EXPECT_EQ(stmts_of(*f)[2], "e");
  const syntax::TokenRange second = f->stmts()[1];
  EXPECT_TRUE(f->source().is_group(second.begin));
  EXPECT_EQ(f->source().delimiter(second.begin), syntax::Delimiter::None);
  EXPECT_EQ(f->source().count_trees(second.begin, second.end), 3u);  // the group, `d`, `;`
}

}  // namespace
}  // namespace vornix::entry
