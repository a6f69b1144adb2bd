// Parsing cost per token for signatures and types, from a thousand to a million tokens: the
// reported time per token should stay flat (the parser is linear in its input).

#include <benchmark/benchmark.h>

#include <string>

#include "syntax/lexer.h"
#include "syntax/parser.h"

namespace syntax {
namespace {

// A signature with `n` parameters of assorted types.
std::string wide_signature(size_t tokens) {
  static constexpr const char* kParams[] = {
      "a: &'a mut [u8; 4], ",
      "b: Box<dyn Fn(u8, &str) -> Result<(), E> + Send>, ",
      "c: <T as Iterator>::Item, ",
      "d: impl AsRef<str> + 'static, ",
      "e: HashMap<String, Vec<(u8, u16)>>, ",
  };
  std::string s = "async unsafe extern \"C\" fn f<'a, T: Clone, const N: usize>(";
  size_t approx = 0;
  for (size_t i = 0; approx < tokens; ++i) {
    s += kParams[i % 5];
    approx += 16;
  }
  s += ") -> Vec<T> where T: Copy";
  return s;
}

// A tuple of types, each nested a few levels, so that a million tokens stays far inside the
// nesting limit: `(Vec<Option<&'a [u8; 4]>>, ...)`.
std::string tuple_of_types(size_t tokens) {
  std::string s = "(";
  for (size_t approx = 0; approx < tokens; approx += 19) {
    s += "Vec<Option<&'a [u8; 4]>>, HashMap<K, V>, ";
  }
  s += ")";
  return s;
}

// One type nested `tokens / 8` levels: `Vec<Option<&'a Vec<...>>>`.
std::string deep_type(size_t tokens) {
  std::string s;
  size_t depth = tokens / 8;
  for (size_t i = 0; i < depth; ++i) s += "Vec<Option<&'a ";
  s += "u8";
  for (size_t i = 0; i < depth; ++i) s += ">>";
  return s;
}

template <class Parse>
void run(benchmark::State& state, const std::string& src, Parse parse) {
  LexResult lexed = lex(src);
  if (lexed.error) {
    const std::string message(lexed.error->message);
    state.SkipWithError(message.c_str());
    return;
  }
  const TokenStream& ts = lexed.tokens;
  const NestingLimit nesting = nesting_on_this_stack();
  for (auto _ : state) {
    Parser p(ts, nesting);
    bool ok = parse(p);
    if (!ok) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ts.size());
  state.counters["tokens"] = ts.size();
  state.counters["ns_per_token"] =
      benchmark::Counter(static_cast<double>(ts.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bm_signature(benchmark::State& state) {
  run(state, wide_signature(static_cast<size_t>(state.range(0))),
      [](Parser& p) { return parse_all(p, [&] { return parse_signature(p); }).ok(); });
}

void bm_nested_type(benchmark::State& state) {
  run(state, deep_type(static_cast<size_t>(state.range(0))),
      [](Parser& p) { return parse_all(p, [&] { return parse_type(p); }).ok(); });
}

void bm_type_tuple(benchmark::State& state) {
  run(state, tuple_of_types(static_cast<size_t>(state.range(0))),
      [](Parser& p) { return parse_all(p, [&] { return parse_type(p); }).ok(); });
}

BENCHMARK(bm_signature)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(bm_type_tuple)->RangeMultiplier(10)->Range(1000, 1000000);
// Three levels of nesting per eight tokens: 100,000 tokens nest 37,500 levels deep.
BENCHMARK(bm_nested_type)->RangeMultiplier(10)->Range(1000, 100000);

}  // namespace
}  // namespace syntax
