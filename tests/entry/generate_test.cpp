/*
 * Checks the function generated around an async body: the body becomes a future, a runtime is
 * built from the settings, and `block_on` runs the one on the other. The worked examples go
 * through `entry::expand` and compare twice, first as squeezed text for a readable failure, then
 * token by token against a stream assembled by hand, which fixes the spans too. The `ParseKnobs`
 * tests skip argument reading and hand a `FinalConfig` straight to `parse_knobs`. The last tests
 * cover the search for `impl` in a return type, on which the type check in a non-test wrapper
 * depends.
 */
#include "src/entry/generate.h"

#include <gtest/gtest.h>

#include "src/entry/entry.h"
#include "src/entry/item_fn.h"
#include "syntax/parser.h"
#include "syntax/token_builder.h"
#include "tests/entry/entry_test_support.h"

namespace vornix::entry {
namespace {

using syntax::Span;
using syntax::TokenBuilder;
using syntax::TokenRange;
using syntax::TokenStream;
using testing::dump;
using testing::find_token;
using testing::kMain;
using testing::kTest;
using testing::Sources;
using testing::span_of;
using testing::squeezed;

// Shared by both comparisons: squeezed for the text check, and quoted as tokens at the span that
// ends the body's last statement.
constexpr const char* kAllow =
    "#[allow(clippy::expect_used, clippy::diverging_sub_expression, clippy::needless_return, "
    "clippy::unwrap_in_result)]";
constexpr Span kCall = Span::call_site();

// The tokens of `item` from the first one whose text is `first` through the end of the tree that
// starts with the `nth` token whose text is `last`.
TokenRange trees(const TokenStream& item, const char* first, const char* last, int nth) {
  // The end is exclusive and lies past the whole tree, so `(` as `last` takes in the parenthesis
  // group with its content. For `async fn main() {..}`, going from `fn` to `(` gives `fn main ()`,
  // the signature without `async`.
  return {find_token(item, first), item.next_tree(find_token(item, last, nth))};
}

TEST(WorkedExamples, MainWithoutArguments) {
  Sources sources;
  const TokenStream item = sources.lex("async fn main() { println!(\"Hello world\"); }");
  const TokenStream out = entry::expand(kMain, TokenStream(), item);

  EXPECT_EQ(squeezed(out),
            squeezed("fn main() {"
                     "let body = async { println!(\"Hello world\"); };"
                     "let body = { if false { let _: &dyn ::core::future::Future<Output = ()> = "
                     "&body; } body };" +
                     std::string(kAllow) +
                     "{"
                     "use vornix::runtime::Builder;"
                     "return Builder::new_multi_thread().enable_all().build().expect(\"Failed "
                     "building the Runtime\").block_on(body);"
                     "}"
                     "}"));

  // Two spans of the last statement are spread over the wrapper: that of its first token, here
  // `println`, and that of its last, here the `;`. The compiler reports an error at the span of
  // the token concerned, so trouble in the generated chain shows up at the user's own code.
  const Span println = span_of(item, "println");
  const Span semi = span_of(item, ";", -1);
  const Span braces = span_of(item, "{");
  TokenStream want;
  TokenBuilder b(want);
  b.range(item, trees(item, "fn", "(", 0));
  b.at(braces).q("{");
  // The braces of the future, like those of the function, carry the span of the original body,
  // while the statements copied between them keep their own.
  b.at(kCall).q("let body = async").at(braces).q("{");
  b.range(item, trees(item, "println", ";", -1)).q("}");
  // The `if false` block never runs but is still type checked: the coercion to `&dyn Future<Output
  // = ()>` compiles only if the body's output is the declared return type.
  b.at(kCall).q("; let body = { if false { let _: &dyn ::core::future::Future<Output = ()> = ");
  b.q("&body; } body };");
  b.at(semi).q(kAllow).q("{");
  // `located_at` joins two spans: names resolve as at the call site, but the position is that of
  // `println`. The dump prints both halves, so both are checked.
  b.at(kCall.located_at(println)).q("use vornix::runtime::Builder;");
  b.at(semi).q("return").at(println).q("Builder::new_multi_thread()");
  b.at(semi).q(".enable_all().").at(println).q("build()");
  // `body` returns to the call-site span because it refers to the `let body` above, which was made
  // with that span. Under macro hygiene, a use and its binding have to resolve alike.
  b.at(semi).q(".expect(\"Failed building the Runtime\").block_on(").at(kCall).q("body");
  b.at(semi).q(");}");
  b.at(braces).q("}");
  EXPECT_EQ(dump(out), dump(want));
}

// Where `main` gets the `if false` check, a test has its future pinned and then coerced to
// `Pin<&mut dyn Future>`, which names the output type and hides the concrete future. The worker
// count is placed before `enable_all`.
TEST(WorkedExamples, TestWithWorkerThreads) {
  Sources sources;
  const TokenStream args = sources.lex("flavor = \"multi_thread\", worker_threads = 2");
  const TokenStream item = sources.lex("async fn my_test() { assert!(true); }");
  const TokenStream out = entry::expand(kTest, args, item);

  EXPECT_EQ(squeezed(out),
            squeezed("#[::core::prelude::v1::test]"
                     "fn my_test() {"
                     "let body = async { assert!(true); };"
                     "vornix::pin!(body);"
                     "let body: ::core::pin::Pin<&mut dyn ::core::future::Future<Output = ()>> = "
                     "body;" +
                     std::string(kAllow) +
                     "{"
                     "use vornix::runtime::Builder;"
                     "return Builder::new_multi_thread().worker_threads(2usize).enable_all()."
                     "build().expect(\"Failed building the Runtime\").block_on(body);"
                     "}"
                     "}"));

  const Span assert_ = span_of(item, "assert");
  const Span semi = span_of(item, ";", -1);
  const Span braces = span_of(item, "{");
  TokenStream want;
  TokenBuilder b(want);
  b.q("#[::core::prelude::v1::test]");
  b.range(item, trees(item, "fn", "(", 0));
  b.at(braces).q("{");
  b.at(kCall).q("let body = async").at(braces).q("{");
  b.range(item, trees(item, "assert", ";", -1)).q("}");
  // Only the crate name takes the position of `assert`, still resolving as at the call site; the
  // rest of the `pin!` call lies wholly at the call site.
  b.at(kCall).q(";").ident("vornix", kCall.located_at(assert_)).q("::pin!(body);");
  b.q("let body: ::core::pin::Pin<&mut dyn ::core::future::Future<Output = ()>> = body;");
  b.at(semi).q(kAllow).q("{");
  b.at(kCall.located_at(assert_)).q("use vornix::runtime::Builder;");
  b.at(semi).q("return").at(assert_).q("Builder::new_multi_thread().worker_threads(");
  // The number is rebuilt from the parsed setting, `2` becoming `2usize`, and so has the call
  // site's span and not that of the argument.
  b.at(kCall).q("2usize").at(assert_).q(")");
  b.at(semi).q(".enable_all().").at(assert_).q("build()");
  b.at(semi).q(".expect(\"Failed building the Runtime\").block_on(").at(kCall).q("body");
  b.at(semi).q(");}");
  b.at(braces).q("}");
  EXPECT_EQ(dump(out), dump(want));
}

// The local flavor starts from the current-thread builder and differs at the end, in
// `build_local(Default::default())`. `crate = "rt2"` replaces `vornix` both in the `use` and in
// the `UnhandledPanic` path.
TEST(WorkedExamples, LocalRuntimeWithEverySetting) {
  Sources sources;
  const TokenStream args = sources.lex(
      "flavor = \"local\", start_paused = true, unhandled_panic = \"shutdown_runtime\", "
      "name = \"rt\", crate = \"rt2\"");
  const TokenStream item = sources.lex("async fn main() { work().await }");
  const TokenStream out = entry::expand(kMain, args, item);

  const std::string text = squeezed(out);
  EXPECT_NE(text.find(squeezed(
                std::string(kAllow) +
                "{"
                "use rt2::runtime::Builder;"
                "return Builder::new_current_thread().start_paused(true).unhandled_panic(rt2::"
                "runtime::UnhandledPanic::ShutdownRuntime).name(\"rt\").enable_all().build_local("
                "Default::default()).expect(\"Failed building the Runtime\").block_on(body);"
                "}")),
            std::string::npos)
      << text;

  const Span work = span_of(item, "work");
  // This body has no semicolon, so its last token is `await`, which takes the part that `;` plays
  // in the two examples above.
  const Span await_ = span_of(item, "await");
  const Span braces = span_of(item, "{");
  // A literal's token text includes its quotes, hence the escaped ones. Both generated `rt2` names
  // carry the span of this string, so a crate that cannot be found is reported at the argument.
  const Span rt2 = span_of(args, "\"rt2\"");
  TokenStream want;
  TokenBuilder b(want);
  b.range(item, trees(item, "fn", "(", 0));
  b.at(braces).q("{");
  b.at(kCall).q("let body = async").at(braces).q("{");
  b.range(item, trees(item, "work", "await", -1)).q("}");
  b.at(kCall).q("; let body = { if false { let _: &dyn ::core::future::Future<Output = ()> = ");
  b.q("&body; } body };");
  b.at(await_).q(kAllow).q("{");
  b.at(kCall.located_at(work)).q("use").ident("rt2", rt2).q("::runtime::Builder;");
  b.at(await_).q("return").at(work).q("Builder::new_current_thread().start_paused(");
  // Within the chain the method calls sit at `work`, but the values rebuilt from the settings,
  // `true` and `"rt"`, sit at the call site.
  b.boolean(true, kCall).q(").unhandled_panic(").ident("rt2", rt2);
  b.at(kCall).q("::runtime::UnhandledPanic::ShutdownRuntime").at(work).q(").name(");
  b.string("rt", kCall).q(")");
  b.at(await_).q(".enable_all().").at(work).q("build_local(Default::default())");
  b.at(await_).q(".expect(\"Failed building the Runtime\").block_on(").at(kCall).q("body");
  b.at(await_).q(");}");
  b.at(braces).q("}");
  EXPECT_EQ(dump(out), dump(want));
}

// Fields left at their defaults add nothing to the builder chain: in the `Local` case below,
// `enable_all()` directly follows `new_current_thread()`.
FinalConfig config_of(RuntimeFlavor flavor) {
  FinalConfig config;
  config.flavor = flavor;
  return config;
}

TEST(ParseKnobs, ShapesTheWrapper) {
  FinalConfig every = config_of(RuntimeFlavor::MultiThread);
  every.worker_threads = 3;
  // A setting counts as given even when its value is false: the chain still receives
  // `.start_paused(false)`.
  every.start_paused = false;
  every.unhandled_panic = UnhandledPanic::ShutdownRuntime;
  every.name = "n";
  FinalConfig renamed = config_of(RuntimeFlavor::CurrentThread);
  renamed.crate_name = Sources().lex("::rt::inner");
  renamed.unhandled_panic = UnhandledPanic::Ignore;

  // Outside tests, a return type of `!` or one with a reachable `impl` gives the plain `{ body }`
  // without the `if false` check, whereas a test spells out its output type in these cases too.
  // The `impl` behind `dyn Fn()` does not count, so that case keeps the check.
  struct Case {
    const char* item;
    bool is_test;
    FinalConfig config;
    // The loop searches for this text as written, so it must contain no spaces. It does squeeze
    // `absent`, which is why `async unsafe` may have one.
    std::string present;        // squeezed, must appear
    // The default is a character that none of these outputs contains. An empty string would not
    // work: `find` reports it at position 0, while the check expects `npos`.
    std::string absent = "\1";  // squeezed, must not appear
  } cases[] = {
      {"async fn f() {}", false, config_of(RuntimeFlavor::CurrentThread),
       "fnf(){letbody=async{};letbody={iffalse{let_:&dyn::core::future::Future<Output=()>=&"
       "body;}body};#[allow("},
      {"async fn f() -> ! { loop {} }", false, config_of(RuntimeFlavor::CurrentThread),
       "letbody={body};", "iffalse"},
      {"async fn f() -> ! { loop {} }", true, config_of(RuntimeFlavor::CurrentThread),
       "Future<Output=!>>=body;"},
      {"async fn f() -> impl Send {}", false, config_of(RuntimeFlavor::CurrentThread),
       "letbody={body};", "iffalse"},
      {"async fn f() -> &'static impl Send {}", false, config_of(RuntimeFlavor::CurrentThread),
       "letbody={body};"},
      {"async fn f() -> impl Send {}", true, config_of(RuntimeFlavor::CurrentThread),
       "Future<Output=implSend>>=body;"},
      {"async fn f() -> Option<Box<dyn Fn() -> impl Send>> {}", false,
       config_of(RuntimeFlavor::CurrentThread),
       "Future<Output=Option<Box<dynFn()->implSend>>>=&body;}body};"},
      {"async fn f() -> Result<(), E> {}", false, config_of(RuntimeFlavor::CurrentThread),
       "Future<Output=Result<(),E>>=&body;"},
      {"async fn f() {}", false, config_of(RuntimeFlavor::Local),
       "Builder::new_current_thread().enable_all().build_local(Default::default())"},
      {"async fn f() {}", false, every,
       ".worker_threads(3usize).start_paused(false).unhandled_panic(vornix::runtime::"
       "UnhandledPanic::ShutdownRuntime).name(\"n\").enable_all().build()"},
      {"async fn f() {}", true, renamed, "::rt::inner::pin!(body);", "vornix"},
      {"async fn f() {}", true, renamed,
       "use::rt::inner::runtime::Builder;returnBuilder::new_current_thread().unhandled_panic(::"
       "rt::inner::runtime::UnhandledPanic::Ignore)"},
      {"pub async unsafe fn f<T>(x: T) -> T where T: Send { x }", false,
       config_of(RuntimeFlavor::CurrentThread),
       "pubunsafefnf<T>(x:T)->TwhereT:Send{letbody=", "async unsafe"},
      {"#[p] async fn t() { #![q] a }", true, config_of(RuntimeFlavor::CurrentThread),
       "#[p]#[q]#[::core::prelude::v1::test]fnt(){letbody=async{a};"},
      {"async fn f() { a; b }", false, config_of(RuntimeFlavor::CurrentThread),
       "letbody=async{a;b};"},
  };
  for (Case& c : cases) {
    Sources sources;
    syntax::Result<ItemFn> item = ItemFn::parse(sources.lex(c.item));
    ASSERT_TRUE(item.ok()) << c.item;
    const std::string out = squeezed(parse_knobs(std::move(item).value(), c.is_test, c.config));
    EXPECT_NE(out.find(c.present), std::string::npos) << c.item << "\n" << out;
    EXPECT_EQ(out.find(squeezed(c.absent)), std::string::npos) << c.item << "\n" << out;
  }
}

// A statement here ends at a top-level semicolon, not where Rust's grammar would end it. In the
// last case `if c { x } else { y } z;` is therefore one statement, and the builder chain gets the
// span of `if`, not of `z`. An empty body offers no token, so both anchors fall back to the call
// site.
TEST(ParseKnobs, AnchorsSpansOnTheLastStatement) {
  struct Case {
    const char* item;
    const char* start;  // nullptr: the call site
    const char* end;
  } cases[] = {
      {"async fn f() {}", nullptr, nullptr},
      {"async fn f() -> u8 { x }", "x", "x"},
      {"async fn f() { a; (b)(c) }", "(", "("},
      {"async fn f() { first(); if c { x } else { y } z; }", "if", ";"},
  };
  for (const Case& c : cases) {
    Sources sources;
    const TokenStream item_tokens = sources.lex(c.item);
    syntax::Result<ItemFn> item = ItemFn::parse(item_tokens);
    ASSERT_TRUE(item.ok()) << c.item;
    const TokenStream out =
        parse_knobs(std::move(item).value(), false, config_of(RuntimeFlavor::CurrentThread));
    // For "(b)(c)" the first tree is the first parenthesis group after `a;`, the last one the
    // second: look them up by position instead of by text.
    Span start = kCall;
    Span end = kCall;
    if (c.start != nullptr) {
      const bool parens = std::string_view(c.start) == "(";
      // Parenthesis group 0 is the parameter list of `f`, which makes `(b)` number 1 and `(c)`
      // number 2. For the other texts, -1 picks the last match, such as the `;` after `z` and not
      // the one after `first()`.
      start = parens ? span_of(item_tokens, "(", 1) : span_of(item_tokens, c.start, -1);
      end = parens ? span_of(item_tokens, "(", 2) : span_of(item_tokens, c.end, -1);
    }
    const auto span_at = [&](const char* text, int nth) {
      return out.span(find_token(out, text, nth));
    };
    EXPECT_EQ(span_at("Builder", 1), start) << c.item;  // the chain, after `use ..::Builder;`
    EXPECT_EQ(span_at("return", 0), end) << c.item;
    EXPECT_EQ(span_at("allow", 0), end) << c.item;
    EXPECT_EQ(span_at("vornix", 0), kCall.located_at(start)) << c.item;
  }
}

// The search goes through references, pointers, slices, arrays, tuples and parentheses, and into
// the arguments of a path's last segment, including `Item = ..` bindings and the `Fn(..) -> ..`
// form. It does not enter trait objects, `fn` pointers, earlier path segments, a `<T as Trait>`
// prefix or macro calls. That is why `Fn() -> impl Send` gives true and `fn() -> impl Send` gives
// false.
TEST(ContainsImplTrait, LooksWhereTheOutputTypeCanHoldIt) {
  const std::pair<const char*, bool> cases[] = {
      {"impl Send", true},
      {"Box<impl Send>", true},
      {"(u8, impl Send)", true},
      {"&'static impl Send", true},
      {"&mut [impl Send]", true},
      {"[impl Send; 2]", true},
      {"*const impl Send", true},
      {"(impl Send)", true},
      {"Iterator<Item = impl Send>", true},
      {"Fn(u8, impl Send)", true},
      {"Fn() -> impl Send", true},
      {"a::B<u8, Vec<impl Send>>", true},
      {"Option<Box<dyn Fn() -> impl Send>>", false},
      {"fn() -> impl Send", false},
      {"dyn Send", false},
      {"a::B<impl Send>::C", false},
      {"<impl Send as Tr>::X", false},
      {"Fn()", false},
      {"Result<(), E>", false},
      {"_", false},
      {"!", false},
      {"m!(impl Send)", false},
      {"u8", false},
  };
  for (const auto& [text, expected] : cases) {
    const TokenStream tokens = Sources().lex(text);
    syntax::Parser p(tokens);
    syntax::Result<syntax::TypeId> type =
        syntax::parse_all(p, [&] { return syntax::parse_type(p); });
    ASSERT_TRUE(type.ok()) << text << ": " << type.error().text();
    EXPECT_EQ(contains_impl_trait(p.ast, *type), expected) << text;
  }
}

TEST(ContainsImplTrait, HandlesDeepNesting) {
  std::string text;
  // The space keeps neighbouring `&` characters from joining into `&&`. The one `impl` lies below
  // all 20000 references, so the walk has to reach the bottom to answer true.
  for (int i = 0; i < 20000; ++i) text += "& ";
  text += "impl Send";
  const TokenStream tokens = Sources().lex(text);
  // The parser recurses per level, going on in fresh stack segments as every expansion does;
  // the walk over the parsed type must not need them.
  syntax::Parser p(tokens, syntax::nesting_on_this_stack());
  syntax::Result<syntax::TypeId> type = syntax::parse_type(p);
  ASSERT_TRUE(type.ok());
  EXPECT_TRUE(contains_impl_trait(p.ast, *type));
}

}  // namespace
}  // namespace vornix::entry
