#include "tools/invocations.h"

#include <gtest/gtest.h>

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
    out.push_back(inv.path + " | " + std::string(kMacroTable.at(inv.macro_index).name) + " | " +
                  syntax::to_source(args_tokens(lexed.tokens, inv)) + " | " +
                  syntax::to_source(item_tokens(lexed.tokens, inv)));
  }
  return out;
}

using Found = std::vector<std::string>;

TEST(FindInvocations, ItemsEndAtTheirBodyOrSemicolon) {
  EXPECT_EQ(found("#[vornix::main] async fn main() { a; } fn other() {}"),
            Found{"vornix::main | main |  | async fn main () {a ;}"});
  EXPECT_EQ(found("#[vornix::main] struct S; struct T;"),
            Found{"vornix::main | main |  | struct S ;"});
  EXPECT_EQ(found("#[vornix::test(flavor = \"local\")] async fn t() -> [u8; 2] { x }"),
            Found{"vornix::test | test | flavor = \"local\" | async fn t () -> [u8 ; 2] {x}"});
}

TEST(FindInvocations, OtherAttributesGoWithTheItem) {
  // Attributes on either side of the invocation stay on the item, in order; only the first of
  // our attributes invokes.
  EXPECT_EQ(found("/// Doc.\n#[vornix::test] #[test] #[vornix::test] async fn t() {}"),
            Found{"vornix::test | test |  | # [doc = \" Doc.\"] # [test] # [vornix :: test] "
                  "async fn t () {}"});
}

TEST(FindInvocations, ModulesAreSearchedOtherBracesAreNot) {
  EXPECT_EQ(found("#![allow(x)] #[cfg(test)] mod tests { #[vornix::test] async fn a() {} }"
                  " impl S { #[vornix::test] async fn b() {} }"
                  " fn f() { #[vornix::main] async fn c() {} }"),
            Found{"vornix::test | test |  | async fn a () {}"});
}

TEST(FindInvocations, PathsAliasesAndRuntimes) {
  const char* source =
      "#[::vornix::main] async fn a() {} #[rt2::test] async fn b() {} "
      "#[other::main] async fn c() {} #[vornix::main_rt] async fn d() {} "
      "#[vornix::select_priv_clean_pattern] fn e() {} #[vornix::main = 1] fn f() {}";
  EXPECT_EQ(found(source), (Found{"::vornix::main | main |  | async fn a () {}",
                                  "vornix::main_rt | main_rt |  | async fn d () {}"}));
  EXPECT_EQ(found(source, "rt2", Runtime::Rt),
            (Found{"::vornix::main | main_rt |  | async fn a () {}",
                   "rt2::test | test_rt |  | async fn b () {}",
                   "vornix::main_rt | main_rt |  | async fn d () {}"}));
  EXPECT_EQ(found("#[vornix::test] async fn t() {}", "", Runtime::None),
            Found{"vornix::test | test_fail |  | async fn t () {}"});
}

}  // namespace
}  // namespace vornix::tool
