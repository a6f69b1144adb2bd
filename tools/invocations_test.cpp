#include "tools/invocations.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "src/lib.h"
#include "syntax/lexer.h"

namespace vornix::tool {
namespace {

// "path | table name | args | item" per invocation, the item as the macro receives it.
std::vector<std::string> found(std::string_view source, std::string_view alias = "",
                               Runtime runtime = Runtime::Multi) {
  syntax::LexResult lexed = syntax::lex(source);
  EXPECT_FALSE(lexed.error) << source;
  std::vector<std::string> out;
  for (const Invocation& inv : find_invocations(lexed.tokens, alias, runtime)) {
    out.push_back(inv.path + " | " + std::string(kMacroTable[inv.macro_index].name) + " | " +
                  std::string(syntax::to_source(args_tokens(lexed.tokens, inv))) + " | " +
                  std::string(syntax::to_source(item_tokens(lexed.tokens, inv))));
  }
  return out;
}

using Found = std::vector<std::string>;

TEST(FindInvocations, ItemsEndAtTheirBodyOrSemicolon) {
  EXPECT_EQ(found("#[vornix::main] async fn main() { a; } fn other() {}"),
            Found{"vornix::main | main |  | async fn main () {a ;}"});
  EXPECT_EQ(found("#[vornix::main] struct S; struct T;"),
            Found{"vornix::main | main |  | struct S ;"});
  // The `;` in `[u8; 2]` lies inside a bracket group, which the search for the end steps over
  // whole, so the item still runs to `{ x }`.
  EXPECT_EQ(found("#[vornix::test(flavor = \"local\")] async fn t() -> [u8; 2] { x }"),
            Found{"vornix::test | test | flavor = \"local\" | async fn t () -> [u8 ; 2] {x}"});
  // A brace group inside angle brackets is a const argument, not the body.
  EXPECT_EQ(found("#[vornix::main] async fn f() -> A<{ N }, impl Fn() -> u8> where B<{ 1 }>: C "
                  "{ x } fn g() {}"),
            Found{"vornix::main | main |  | async fn f () -> A < {N} , impl Fn () -> u8 > where "
                  "B < {1} >: C {x}"});
}

// A doc comment reaches the scan as a `#[doc = ...]` attribute and is kept like the others; only
// the invoking attribute is dropped from the item.
TEST(FindInvocations, OtherAttributesGoWithTheItem) {
  // Attributes on either side of the invocation stay on the item, in order; only the first of
  // our attributes invokes.
  EXPECT_EQ(found("/// Doc.\n#[vornix::test] #[test] #[vornix::test] async fn t() {}"),
            Found{"vornix::test | test |  | # [doc = \" Doc.\"] # [test] # [vornix :: test] "
                  "async fn t () {}"});
}

// Each snippet holds one item `found` that the compiler expands, among places where it expands
// none.
TEST(FindInvocations, EveryItemTheCompilerExpands) {
  // The places range from item containers and statement starts to blocks inside array lengths. A
  // `cfg` that depends on the build keeps its item: `test`, `unix` and also `FALSE`, which is an
  // option name unlike the literal `false`.
  const char* const kSources[] = {
      "#![allow(x)] #[cfg(test)] mod tests { #[vornix::test] async fn found() {} }",
      "impl S { #[vornix::test] async fn found(&self) {} }",
      "unsafe impl<T: Fn() -> u8> Tr<{ N }> for S<T> where T: Copy { #[vornix::test] fn found(); }",
      "impl S { const C: u8 = 1; #[vornix::test] async fn found() {} }",
      "trait Tr { fn other(); #[vornix::test] async fn found(); }",
      "extern \"C\" { #[vornix::test] async fn found(); }",
      "fn f() { let x = 1; #[vornix::test] async fn found() {} }",
      "fn f() { if x { y } #[vornix::test] async fn found() {} }",
      "fn f() -> Array<{ N + 1 }> { #[vornix::test] async fn found() {} }",
      "fn f() { let c = |a| { #[vornix::test] async fn found() {} }; }",
      "fn f() { match x { _ => { #[vornix::test] async fn found() {} } } }",
      "fn f() { mod m { fn g() { #[vornix::test] async fn found() {} } } }",
      "fn f() { impl S { #[vornix::test] async fn found() {} } }",
      "const C: [u8; { #[vornix::test] async fn found() {} 1 }] = [0];",
      "static S: u8 = { #[vornix::test] async fn found() {} 1 };",
      "struct S { a: [u8; { #[vornix::test] async fn found() {} 1 }] }",
      "fn f(a: [u8; { #[vornix::test] async fn found() {} 1 }]) {}",
      "fn f() { unsafe { #[vornix::test] async fn found() {} } }",
      "fn f() { const { #[vornix::test] async fn found() {} } }",
      "fn f() { m!(a); #[vornix::test] async fn found() {} }",
      "#[cfg(all())] #[cfg(not(any()))] #[cfg(test)] #[vornix::test] async fn found() {}",
      "#[cfg(FALSE)] #[vornix::test] async fn found() {}",
      "fn f() { #[cfg(unix)] #[vornix::test] pub(crate) async unsafe fn found() {} }",
  };
  for (const char* source : kSources) {
    Found got = found(source);
    // Must be fatal, because `got[0]` is read next and an empty result has no element 0.
    ASSERT_EQ(got.size(), 1U) << source;
    // The whole item and nothing after it.
    std::string_view item = got[0];
    // The item is the last field, so the last separator, three characters long, ends the prefix;
    // this holds as long as no item text contains that separator.
    item.remove_prefix(item.rfind(" | ") + 3);
    EXPECT_TRUE(item.find("fn found (") != std::string_view::npos &&
                (item.ends_with(") {}") || item.ends_with(") ;")))
        << source << "\n"
        << item;
  }
}

TEST(FindInvocations, NothingTheCompilerLeavesAlone) {
  // An empty `any()` is false and an empty `all()` true, so `all(unix, not(all()))` is false
  // whatever `unix` is. In the `if x {} else {...}` snippet the removal has to reach through the
  // `else` block, or the item in it would be found.
  const char* const kSources[] = {
      // Macro input is no code until the macro says so.
      "fn f() { quote! { #[vornix::test] async fn t() {} } }",
      "m!(#[vornix::test] async fn t() {});",
      "macro_rules! m { () => { #[vornix::test] async fn t() {} } }",
      "fn f() { macro_rules! m { () => { #[vornix::test] async fn t() {} }; } }",
      "macro m() { #[vornix::test] async fn t() {} }",
      // Removed before any macro runs, wherever the predicate stands.
      "#[cfg(any())] #[vornix::test] async fn t() {}",
      "#[vornix::test] #[cfg(false)] async fn t() {}",
      "#[cfg(all(unix, not(all())))] mod m { #[vornix::test] async fn t() {} }",
      "mod m { #![cfg(any())] #[vornix::test] async fn t() {} }",
      "fn f() { #[cfg(any())] { #[vornix::test] async fn t() {} } }",
      "fn f() { #[cfg(any())] if x {} else { #[vornix::test] async fn t() {} } }",
      "fn f(#[cfg(any())] a: [u8; { #[vornix::test] async fn t() {} 1 }]) {}",
      // Attributes on statements, expressions, variants and fields invoke no macro.
      "fn f() { #[vornix::test] let x = 1; #[vornix::test] unsafe {} }",
      "enum E { #[vornix::test] A, B }",
      "struct S { #[vornix::test] pub fn_: u8 }",
      // Applied only when the build sets the option, which the text does not say.
      "#[cfg_attr(test, vornix::test)] async fn t() {}",
  };
  for (const char* source : kSources) EXPECT_EQ(found(source), Found{}) << source;
}

TEST(FindInvocations, ItemsInsideAnInvocationAreLeftToItsExpansion) {
  EXPECT_EQ(found("#[vornix::main] async fn a() { #[vornix::test] async fn b() {} }"),
            Found{"vornix::main | main |  | async fn a () {# [vornix :: test] async fn b () {}}"});
}

TEST(FindInvocations, PathsAliasesAndRuntimes) {
  const char* source =
      "#[::vornix::main] async fn a() {} #[rt2::test] async fn b() {} "
      "#[other::main] async fn c() {} #[vornix::main_rt] async fn d() {} "
      "#[vornix::select_priv_clean_pattern] fn e() {} #[vornix::main = 1] fn f() {}";
  // Without an alias b does not match; c names another crate, e is none of the six entry names,
  // and the `= 1` on f is not a delimited argument group. The outer parentheses keep the commas in
  // the braces from splitting the macro's arguments.
  EXPECT_EQ(found(source), (Found{"::vornix::main | main |  | async fn a () {}",
                                  "vornix::main_rt | main_rt |  | async fn d () {}"}));
  // The alias adds to `vornix` and does not replace it. `main_rt` maps to itself under each
  // runtime, so d is unchanged while a moves from `main` to `main_rt`.
  EXPECT_EQ(found(source, "rt2", Runtime::Rt),
            (Found{"::vornix::main | main_rt |  | async fn a () {}",
                   "rt2::test | test_rt |  | async fn b () {}",
                   "vornix::main_rt | main_rt |  | async fn d () {}"}));
  EXPECT_EQ(found("#[vornix::test] async fn t() {}", "", Runtime::None),
            Found{"vornix::test | test_fail |  | async fn t () {}"});
}

// The table entry that each name users might write stands for, under each runtime that the
// runtime library can be built with; "" where the name invokes nothing.
TEST(FindInvocations, EachAttributeUnderEachRuntime) {
  struct Case {
    const char* written;
    std::array<const char*, 3> by_runtime;  // Multi, Rt, None
  };
  const Case kCases[] = {
      {"main", {"main", "main_rt", "main_fail"}},
      {"test", {"test", "test_rt", "test_fail"}},
      {"main_rt", {"main_rt", "main_rt", "main_rt"}},
      {"test_rt", {"test_rt", "test_rt", "test_rt"}},
      {"main_fail", {"main_fail", "main_fail", "main_fail"}},
      {"test_fail", {"test_fail", "test_fail", "test_fail"}},
      // Function-like macros, and the names of entry functions, are no attributes.
      {"select_priv_declare_output_enum", {"", "", ""}},
      {"select_priv_clean_pattern", {"", "", ""}},
      {"main_multi", {"", "", ""}},
  };
  const std::array<Runtime, 3> kRuntimes = {Runtime::Multi, Runtime::Rt, Runtime::None};
  for (const Case& c : kCases) {
    for (size_t r = 0; r < kRuntimes.size(); ++r) {
      std::string written = c.written;
      Found expected;
      if (*c.by_runtime.at(r) != '\0') {
        expected.push_back("vornix::" + written + " | " + c.by_runtime.at(r) + " |  | fn f () {}");
      }
      EXPECT_EQ(found("#[vornix::" + written + "] fn f() {}", "", kRuntimes[r]), expected)
          << c.written << " under runtime " << r;
    }
  }
}

}  // namespace
}  // namespace vornix::tool
