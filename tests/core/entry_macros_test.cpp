// The four entry-point macros of the table, each told apart by what only its own kind does: the
// default flavor and the test attribute follow `is_test`, the refusal of the multi-thread flavor
// follows `rt_multi_thread`.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "src/lib.h"
#include "tests/entry/entry_test_support.h"

namespace vornix {
namespace {

using entry::testing::squeezed;
using entry::testing::trailing_error;
using syntax::TokenStream;

TEST(EntryMacros, EachBehavesAsItsOwnKind) {
  const char* const kNoMultiThread =
      "The runtime flavor `multi_thread` requires the `rt-multi-thread` feature.";
  const char* const kNoDefault =
      "The default runtime flavor is `multi_thread`, but the `rt-multi-thread` feature is "
      "disabled.";
  struct Case {
    const char* macro;
    const char* args;
    const char* builder;  // the runtime built; nullptr: an error
    bool test_attribute;
    const char* error = nullptr;
  } cases[] = {
      {"main", "", "new_multi_thread", false},
      {"main_rt", "", nullptr, false, kNoDefault},
      {"main_rt", "flavor = \"current_thread\"", "new_current_thread", false},
      {"test", "", "new_current_thread", true},
      {"test", "flavor = \"multi_thread\"", "new_multi_thread", true},
      {"test_rt", "", "new_current_thread", true},
      {"test_rt", "flavor = \"multi_thread\"", nullptr, true, kNoMultiThread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.macro) + "(" + c.args + ")");
    entry::testing::Sources sources;
    TokenStream inputs[] = {sources.lex(c.args), sources.lex("async fn f() {}")};
    const int index = find_macro(c.macro);
    ASSERT_GE(index, 0);
    const Expansion e = expand(static_cast<uint32_t>(index), inputs);
    ASSERT_FALSE(e.stop.has_value()) << *e.stop;
    const std::string out = squeezed(e.tokens);
    EXPECT_EQ(out.find("#[::core::prelude::v1::test]") != std::string::npos, c.test_attribute)
        << out;
    const auto error = trailing_error(e.tokens);
    if (c.error != nullptr) {
      ASSERT_TRUE(error.has_value()) << out;
      EXPECT_EQ(error->text, c.error);
      continue;
    }
    EXPECT_FALSE(error.has_value()) << error->text;
    EXPECT_NE(out.find(std::string("Builder::") + c.builder + "()"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace vornix
