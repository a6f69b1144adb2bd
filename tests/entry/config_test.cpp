/*
 * Checks how attribute arguments and a function item become a runtime configuration or an error.
 * Source text is lexed and parsed by `configure`, which hands both to `build_config` together with
 * an entry kind. Accepted input is flattened to one line by `describe` and compared as text, while
 * rejected input is compared by message and by the spans the error covers. The two large tests are
 * tables, so a new rule usually means a new row. The last two tests skip that route and call the
 * value readers and `to_lower` directly.
 */
#include "src/entry/config.h"

#include <gtest/gtest.h>

#include "src/entry/item_fn.h"
#include "src/entry/lowercase.h"
#include "syntax/parser.h"
#include "tests/entry/entry_test_support.h"

namespace vornix::entry {
namespace {

using syntax::Result;
using syntax::Span;
using syntax::TokenStream;
using testing::Sources;
using testing::span_of;

using testing::kMain;
using testing::kMainRt;
using testing::kTest;
using testing::kTestRt;

// `args` read as the front end reads them, then given to `build_config` with `item`.
struct Configured {
  // Both streams are kept beside the result because the tests find expected spans by searching
  // them after `configure` has returned.
  TokenStream args;
  TokenStream item;
  // Also holds an error from parsing the item or the argument list; in that case a failed
  // EXPECT_TRUE has already been recorded, so the error did not come from `build_config`.
  syntax::Result<FinalConfig> result;
};

// The default item is an async function, so that cases about arguments get past the check for the
// `async` keyword, which comes before any look at the arguments.
Configured configure(Sources& sources, EntryKind kind, std::string_view args,
                     std::string_view item = "async fn f() {}") {
  TokenStream arg_tokens = sources.lex(args);
  TokenStream item_tokens = sources.lex(item);
  syntax::Result<ItemFn> input = ItemFn::parse(item_tokens);
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns one. The explicit return on the next line then keeps `*input`
  // from being read on failure.
  EXPECT_TRUE(input.ok()) << item;
  if (!input.ok()) return {std::move(arg_tokens), std::move(item_tokens), input.error()};
  syntax::Parser p(arg_tokens);
  // Empty text and a trailing comma both have to parse here, because the table of accepted
  // arguments contains `""` and `flavor = "current_thread",`.
  auto list = syntax::parse_all(p, [&] { return syntax::parse_meta_list(p); });
  EXPECT_TRUE(list.ok()) << args;
  if (!list.ok()) return {std::move(arg_tokens), std::move(item_tokens), list.error()};
  // Has to run before the return statement moves the streams away, as it still reads `arg_tokens`.
  // The parser `p` stays in scope too, because its `ast` is passed along with the list.
  syntax::Result<FinalConfig> result =
      build_config(*input, MetaArgs{arg_tokens, p.ast, std::move(list).value()}, kind);
  return {std::move(arg_tokens), std::move(item_tokens), std::move(result)};
}

// Writes the flavor first and then only the settings that are present, in a fixed order whatever
// the order of the arguments. `unhandled_panic = "shutdown_runtime", flavor = "current_thread"`
// therefore gives `CurrentThread panic=Shutdown`.
std::string describe(const FinalConfig& c) {
  // Indexed by the numeric value of the flavor, so the names must stand in the order of the
  // enumerators, and a new flavor needs an entry here or the lookup runs past the end.
  static constexpr const char* kFlavors[] = {"CurrentThread", "MultiThread", "Local"};
  std::string out = kFlavors[static_cast<int>(c.flavor)];
  if (c.worker_threads) out += " workers=" + std::to_string(*c.worker_threads);
  // Tests presence first and the value second, so an explicit `start_paused = false` prints `
  // paused=false` while an unset option prints nothing.
  if (c.start_paused) out += *c.start_paused ? " paused=true" : " paused=false";
  if (c.crate_name) out += " crate=" + testing::squeezed(*c.crate_name);
  if (c.unhandled_panic) {
    // Any value other than `Ignore` prints as Shutdown, so a third behavior would need its own
    // branch to be told apart.
    out += c.unhandled_panic == UnhandledPanic::Ignore ? " panic=Ignore" : " panic=Shutdown";
  }
  if (c.name) out += " name=" + std::string(*c.name);
  return out;
}

// The rows fix the defaults per kind (multi-thread for `kMain`, current-thread for `kTest` and
// `kTestRt`), names matched without regard to case, and literals read by value: `0x10` is 16,
// `4u8` is 4 and `1_000` is 1000. Strings are unescaped, and raw strings work too.
TEST(BuildConfig, SettlesAcceptedArguments) {
  struct Case {
    EntryKind kind;
    const char* args;
    const char* config;
  } cases[] = {
      {kMain, "", "MultiThread"},
      {kTest, "", "CurrentThread"},
      {kTestRt, "", "CurrentThread"},
      {kMainRt, "flavor = \"current_thread\"", "CurrentThread"},
      {kMain, "FLAVOR = \"current_thread\"", "CurrentThread"},
      {kMain, "flavor = \"current_thread\",", "CurrentThread"},
      {kTest, "flavor = \"multi_thread\", worker_threads = 0x10", "MultiThread workers=16"},
      {kMain, "worker_threads = 4u8", "MultiThread workers=4"},
      {kMain, "Worker_Threads = 1_000", "MultiThread workers=1000"},
      {kMain, "flavor = \"local\", start_paused = true, unhandled_panic = \"ignore\"",
       "Local paused=true panic=Ignore"},
      {kMain, "unhandled_panic = \"shutdown_runtime\", flavor = \"current_thread\"",
       "CurrentThread panic=Shutdown"},
      {kTest, "start_paused = false", "CurrentThread paused=false"},
      {kMain, "name = r\"rt\"", "MultiThread name=rt"},
      {kMain, "name = \"a\\\"b\\n\"", "MultiThread name=a\"b\n"},
      {kMain, "crate = \"::rt_alias\"", "MultiThread crate=::rt_alias"},
      {kMain, "crate = \"rt_alias\"", "MultiThread crate=rt_alias"},
      {kMain, "crate = \"a::b\"", "MultiThread crate=a::b"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, and declared before `got` so that it is destroyed after the tokens lexed
    // from it.
    Sources sources;
    Configured got = configure(sources, c.kind, c.args);
    // ASSERT because the next line dereferences the result; the first rejected row therefore ends
    // the whole test.
    ASSERT_TRUE(got.result.ok()) << c.args << ": " << got.result.error().text();
    EXPECT_EQ(describe(*got.result), c.config) << c.args;
  }
}

TEST(BuildConfig, CrateTokensTakeTheSpanOfTheString) {
  Sources sources;
  Configured got = configure(sources, kMain, "crate = \"::a::b\"");
  ASSERT_TRUE(got.result.ok());
  const TokenStream& path = *got.result->crate_name;
  // Each colon counts as a token of its own: two colons, `a`, two colons and `b` make six.
  ASSERT_EQ(path.size(), 6u);
  // The tokens come from inside a string and have no place of their own in the source, so all six
  // must carry the span of the whole literal, quotes included.
  for (syntax::TokenIndex i = 0; i < path.size(); ++i) {
    EXPECT_EQ(path.span(i), span_of(got.args, "\"::a::b\"")) << i;
  }
}

constexpr const char* kExpectedOneOf =
    " is specified; expected one of: `flavor`, `worker_threads`, `start_paused`, `crate`, "
    "`unhandled_panic`, `name`.";

// Expects the name already in lower case, since that is how the message shows it: the argument
// `Foo = 1` is matched with `unknown("foo")`.
std::string unknown(std::string_view name) {
  return "Unknown attribute " + std::string(name) + kExpectedOneOf;
}

// Many rows hold two problems to pin down which one wins. A missing `async` beats bad arguments,
// `foo = 1, flavor = 5` stops at `foo`, a value that is not a literal beats an unknown name (`Foo
// = x`), and a repeated setting beats a bad value (`worker_threads = 2, worker_threads = 0`). With
// `kMainRt`, `start_paused = true` reports the disabled feature, not the flavor conflict that
// `kMain` gets.
TEST(BuildConfig, ReportsTheFirstProblemWhereItIs) {
  // `start` and `end` name the last token of that text in the arguments (`fn`: in the item);
  // nullptr for `start` means the call site, for `end` the same as `start`.
  struct Case {
    EntryKind kind;
    const char* args;
    // A std::string and not a pointer, because `unknown` builds some of the messages at run time
    // and the row has to own them.
    std::string message;
    const char* start;
    // Set where the error covers more than one token: an unknown name with a value runs from the
    // name to the value, a bare path from its first to its last segment, and a list from the name
    // to its opening bracket.
    const char* end = nullptr;
    const char* item = "async fn f() {}";
  } cases[] = {
      // The function comes first.
      {kMain, "foo", "the `async` keyword is missing from the function declaration", "fn", nullptr,
       "fn f() {}"},
      {kMain, "flavor = 1, flavor = 2",
       "the `async` keyword is missing from the function declaration", "fn", nullptr,
       "pub unsafe fn f() {}"},
      // Bare names.
      {kMain, "flavor", "The `flavor` attribute requires an argument.", "flavor"},
      {kMain, "crate", "The `crate` attribute requires an argument.", "crate"},
      {kMain, "Unhandled_Panic", "The `unhandled_panic` attribute requires an argument.",
       "Unhandled_Panic"},
      {kTest, "multi_thread",
       "Set the runtime flavor with #[vornix::test(flavor = \"multi_thread\")].", "multi_thread"},
      {kMain, "threaded_scheduler",
       "Set the runtime flavor with #[vornix::main(flavor = \"multi_thread\")].",
       "threaded_scheduler"},
      {kMain, "basic_scheduler",
       "Set the runtime flavor with #[vornix::main(flavor = \"current_thread\")].",
       "basic_scheduler"},
      {kMainRt, "CURRENT_THREAD",
       "Set the runtime flavor with #[vornix::main(flavor = \"current_thread\")].",
       "CURRENT_THREAD"},
      {kTestRt, "single_threaded",
       "Set the runtime flavor with #[vornix::test(flavor = \"current_thread\")].",
       "single_threaded"},
      {kMain, "single_thread", unknown("single_thread"), "single_thread"},
      {kMain, "core_threads", unknown("core_threads"), "core_threads"},
      {kMain, "a::b", "Must have specified ident", "a", "b"},
      // Lists.
      {kMain, "flavor(\"current_thread\")", "Unknown attribute inside the macro", "flavor", "("},
      {kMain, "flavor[\"x\"]", "Unknown attribute inside the macro", "flavor", "["},
      // Name-value items.
      {kMain, "a::b = 1", "Must have specified ident", "a", "1"},
      {kMain, "Foo = 1", unknown("foo"), "Foo", "1"},
      {kMain, "\xCE\xA3\xCE\x91\xCE\xA3 = 1", unknown("\xCF\x83\xCE\xB1\xCF\x82"),
       "\xCE\xA3\xCE\x91\xCE\xA3", "1"},
      {kMain, "Foo = x", "Must be a literal", "x"},
      {kMain, "flavor = current_thread", "Must be a literal", "current_thread"},
      {kMain, "crate = rt_alias", "Must be a literal", "rt_alias"},
      {kMain, "core_threads = x", "Must be a literal", "x"},
      {kMain, "core_threads = 4", "Attribute `core_threads` is renamed to `worker_threads`",
       "core_threads", "4"},
      {kMain, "foo = 1, flavor = 5", unknown("foo"), "foo", "1"},
      // Flavors and panic behaviours.
      {kMain, "flavor = \"Current_Thread\"",
       "No such runtime flavor `Current_Thread`. The runtime flavors are `current_thread`, "
       "`local`, and `multi_thread`.",
       "\"Current_Thread\""},
      {kMain, "flavor = \"single_threaded\"",
       "No such runtime flavor `single_threaded`. The runtime flavors are `current_thread`, "
       "`local`, and `multi_thread`.",
       "\"single_threaded\""},
      {kMain, "flavor = \"single_thread\"",
       "The single threaded runtime flavor is called `current_thread`.", "\"single_thread\""},
      {kMain, "flavor = \"basic_scheduler\"",
       "The `basic_scheduler` runtime flavor has been renamed to `current_thread`.",
       "\"basic_scheduler\""},
      {kMain, "flavor = r\"threaded_scheduler\"",
       "The `threaded_scheduler` runtime flavor has been renamed to `multi_thread`.",
       "r\"threaded_scheduler\""},
      {kMain, "unhandled_panic = \"abort\"",
       "No such unhandled panic behavior `abort`. The unhandled panic behaviors are `ignore` and "
       "`shutdown_runtime`.",
       "\"abort\""},
      // Value readers.
      {kMain, "flavor = 5", "Failed to parse value of `flavor` as string.", "5"},
      {kMain, "NAME = b\"rt\"", "Failed to parse value of `name` as string.", "b\"rt\""},
      {kMain, "name = 'r'", "Failed to parse value of `name` as string.", "'r'"},
      {kMain, "start_paused = \"true\"", "Failed to parse value of `start_paused` as bool.",
       "\"true\""},
      {kMain, "start_paused = 1", "Failed to parse value of `start_paused` as bool.", "1"},
      {kMain, "worker_threads = \"4\"", "Failed to parse value of `worker_threads` as integer.",
       "\"4\""},
      {kMain, "worker_threads = 1.5", "Failed to parse value of `worker_threads` as integer.",
       "1.5"},
      {kMain, "worker_threads = 18446744073709551616",
       "Failed to parse value of `worker_threads` as integer: number too large to fit in target "
       "type",
       "18446744073709551616"},
      {kMain, "worker_threads = 0", "`worker_threads` may not be 0.", "0"},
      {kMain, "worker_threads = 0x0_0", "`worker_threads` may not be 0.", "0x0_0"},
      {kMain, "crate = \"a b\"", "Failed to parse value of `crate` as path: \"a b\"", "\"a b\""},
      {kMain, "crate = \"a::\"", "Failed to parse value of `crate` as path: \"a::\"", "\"a::\""},
      {kMain, "crate = \"\"", "Failed to parse value of `crate` as path: \"\"", "\"\""},
      {kMain, "crate = \"\\\"\"", "Failed to parse value of `crate` as path: \"\"\"", "\"\\\"\""},
      {kMain, "crate = 5", "Failed to parse value of `crate` as path.", "5"},
      // Setting twice: the later literal, whatever it holds.
      {kMain, "worker_threads = 2, worker_threads = 0", "`worker_threads` set multiple times.",
       "0"},
      {kMain, "flavor = \"local\", Flavor = 5", "`flavor` set multiple times.", "5"},
      {kMain, "start_paused = true, start_paused = \"x\"", "`start_paused` set multiple times.",
       "\"x\""},
      {kMain, "crate = \"a\", crate = \"b c\"", "`crate` set multiple times.", "\"b c\""},
      {kMain, "unhandled_panic = \"ignore\", unhandled_panic = \"ignore\"",
       "`unhandled_panic` set multiple times.", "\"ignore\"", nullptr},
      {kMain, "name = \"a\", name = 1", "`name` set multiple times.", "1"},
      // Settings against the flavor, then availability.
      {kMain, "flavor = \"current_thread\", worker_threads = 2",
       "The `worker_threads` option requires the `multi_thread` runtime flavor. Use "
       "`#[vornix::main(flavor = \"multi_thread\")]`",
       "2"},
      {kTest, "worker_threads = 2",
       "The `worker_threads` option requires the `multi_thread` runtime flavor. Use "
       "`#[vornix::test(flavor = \"multi_thread\")]`",
       "2"},
      {kMain, "worker_threads = 3, flavor = \"local\"",
       "The `worker_threads` option requires the `multi_thread` runtime flavor. Use "
       "`#[vornix::main(flavor = \"multi_thread\")]`",
       "3"},
      {kMain, "start_paused = true",
       "The `start_paused` option requires the `current_thread` runtime flavor. Use "
       "`#[vornix::main(flavor = \"current_thread\")]`",
       "true"},
      {kTest, "flavor = \"multi_thread\", unhandled_panic = \"ignore\"",
       "The `unhandled_panic` option requires the `current_thread` runtime flavor. Use "
       "`#[vornix::test(flavor = \"current_thread\")]`",
       "\"ignore\""},
      {kMainRt, "",
       "The default runtime flavor is `multi_thread`, but the `rt-multi-thread` feature is "
       "disabled.",
       nullptr},
      {kMainRt, "start_paused = true",
       "The default runtime flavor is `multi_thread`, but the `rt-multi-thread` feature is "
       "disabled.",
       nullptr},
      {kTestRt, "flavor = \"multi_thread\", worker_threads = 2",
       "The runtime flavor `multi_thread` requires the `rt-multi-thread` feature.", nullptr},
  };
  for (const Case& c : cases) {
    Sources sources;
    Configured got = configure(sources, c.kind, c.args, c.item);
    // There is no error to inspect when the arguments are accepted, so the row is marked as failed
    // with the configuration it gave, and the remaining rows still run.
    if (got.result.ok()) {
      ADD_FAILURE() << c.args << " gave " << describe(*got.result);
      continue;
    }
    syntax::MacroError& error = got.result.error();
    // Exactly one message is expected even for rows with several problems. It is an ASSERT because
    // `messages()[0]` is read below.
    ASSERT_EQ(error.messages().size(), 1u);
    EXPECT_EQ(error.text(), c.message) << c.args;
    const auto where = [&](const char* text) {
      if (text == nullptr) return Span::call_site();
      // Wrapped in a string_view to compare the characters; `==` on two `const char*` would
      // compare addresses.
      if (std::string_view(text) == "fn") return span_of(got.item, "fn");
      // The -1 picks the last match, which matters when a text is repeated: in `unhandled_panic =
      // "ignore", unhandled_panic = "ignore"` the error belongs on the second `"ignore"`.
      return span_of(got.args, text, -1);
    };
    EXPECT_EQ(error.messages()[0].start_span, where(c.start)) << c.args;
    // With both texts null, `where` is given null again, so the start and the end are both the
    // call site.
    EXPECT_EQ(error.messages()[0].end_span, where(c.end ? c.end : c.start)) << c.args;
  }
}

// Literals are built by hand here, which allows kinds and sizes that are awkward to write as
// arguments. Each reader takes the literal, the span to blame and the setting name that goes into
// the message.
TEST(ValueReaders, AcceptOnlyTheirKinds) {
  // A literal of no known form (made by another macro) is a string as written.
  const Span at = Span::from_handle(7);
  Result<syntax::Text> verbatim = parse_string({syntax::LitKind::Verbatim, "x y"}, at, "name");
  ASSERT_TRUE(verbatim.ok());
  EXPECT_EQ(*verbatim, "x y");
  Result<uint64_t> large =
      parse_int({syntax::LitKind::Int, "18446744073709551615usize"}, at, "worker_threads");
  ASSERT_TRUE(large.ok());
  // 18446744073709551615 is 2^64 - 1, the largest value that fits, and the `usize` suffix does not
  // count as part of the number. One more is rejected in the table above.
  EXPECT_EQ(*large, UINT64_MAX);
  // Far wider than any size type, in a base whose decimal form is not worked out.
  Result<uint64_t> wide = parse_int(
      {syntax::LitKind::Int, syntax::Text("0x" + std::string(30000, 'f'))}, at, "worker_threads");
  // 30000 hex digits stand for 120000 bits, and the outcome must be the same message as for a
  // decimal number just one past the limit.
  ASSERT_FALSE(wide.ok());
  EXPECT_EQ(wide.error().text(),
            "Failed to parse value of `worker_threads` as integer: number too large to fit in "
            "target type");
  Result<bool> word = parse_bool({syntax::LitKind::Bool, "false"}, at, "start_paused");
  ASSERT_TRUE(word.ok());
  // Success and value are separate checks, since a `false` that was read properly must not look
  // like a failure.
  EXPECT_FALSE(*word);
  Result<TokenStream> path = parse_path({syntax::LitKind::Verbatim, "x"}, at, "crate");
  ASSERT_FALSE(path.ok());
  // `parse_string` takes a Verbatim literal but `parse_path` refuses it, even though `x` would be
  // a valid path. The message ends without quoting the text, as it does for `crate = 5`; only a
  // string that fails to parse as a path is quoted.
  EXPECT_EQ(path.error().text(), "Failed to parse value of `crate` as path.");
  EXPECT_EQ(path.error().messages()[0].start_span, at);
}

// Lowercasing can change the byte length (İ takes two bytes, its result three) and can depend on
// neighbors: in ΣΑΣ the first sigma becomes σ and the last ς. A combining accent after the sigma
// does not stop it from being final, but a following letter does.
TEST(ToLower, UsesTheFullUnicodeMapping) {
  // A hex escape swallows every hex digit that follows it, so a row with a letter from a to f
  // right after an escape would have to split the string literal there.
  const std::pair<const char*, const char*> cases[] = {
      {"Worker_THREADS", "worker_threads"},
      {"\xC3\x89TAT", "\xC3\xA9tat"},                            // ÉTAT
      {"\xC4\xB0X", "i\xCC\x87x"},                               // İX: two code points
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},  // ΣΑΣ: final sigma
      {"A\xCE\xA3\xCC\x81", "a\xCF\x82\xCC\x81"},                // a final sigma + accent
      {"A\xCE\xA3z", "a\xCF\x83z"},                              // sigma inside a word
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                  // Deseret 𐐀
      {"r#Crate", "r#crate"},
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(to_lower(text), lower) << text;
}

}  // namespace
}  // namespace vornix::entry
