// Sixteen threads expanding at once through the C ABI: every macro, with ordinary input, deep
// input (some of it in fresh stack segments), the macros' own errors and malformed input. Each
// result must be byte for byte the one that a single thread got. Built with ThreadSanitizer by
// scripts/tsan-stress.sh; VORNIX_STRESS_ROUNDS sets how often each thread runs the whole mix.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "src/abi.h"
#include "src/lib.h"
#include "src/wire.h"
#include "syntax/lexer.h"
#include "syntax/token_stream.h"
#include "tests/core/deep_inputs.h"

#if defined(__SANITIZE_THREAD__)
#define VORNIX_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORNIX_TEST_TSAN 1
#endif
#endif

namespace vornix {
namespace {

using syntax::TokenIndex;
using syntax::TokenStream;
using testing::Invocation;

// The bridge's records for one stream (src/wire.h), groups closed by a stack of their ends.
void encode_stream(const TokenStream& ts, std::vector<uint8_t>& out) {
  auto tag = [&](wire::InputTag t) { out.push_back(static_cast<uint8_t>(t)); };
  auto text = [&](std::string_view s) {
    for (int shift = 0; shift < 32; shift += 8) {
      out.push_back(static_cast<uint8_t>(s.size() >> shift));
    }
    out.insert(out.end(), s.begin(), s.end());
  };
  std::vector<TokenIndex> ends;
  for (TokenIndex i = 0; i <= ts.size(); ++i) {
    while (!ends.empty() && ends.back() == i) {
      tag(wire::InputTag::GroupClose);
      ends.pop_back();
    }
    if (i == ts.size()) break;
    switch (ts.kind(i)) {
      case syntax::TokenKind::Group:
        tag(wire::InputTag::GroupOpen);
        out.push_back(static_cast<uint8_t>(ts.delimiter(i)));
        ends.push_back(ts.group_end(i));
        break;
      case syntax::TokenKind::Ident: {
        bool raw = ts.is_raw_ident(i);
        tag(wire::InputTag::Ident);
        out.push_back(raw ? 1 : 0);
        text(ts.text(i).substr(raw ? 2 : 0));
        break;
      }
      case syntax::TokenKind::Punct:
        tag(wire::InputTag::Punct);
        out.push_back(static_cast<uint8_t>(ts.punct_char(i)));
        out.push_back(static_cast<uint8_t>(ts.spacing(i)));
        break;
      case syntax::TokenKind::Literal:
        tag(wire::InputTag::Literal);
        text(ts.text(i));
        break;
    }
  }
  tag(wire::InputTag::StreamEnd);
}

struct Call {
  uint32_t macro;
  std::vector<uint8_t> input;
};

Call encode(const Invocation& invocation) {
  Call call{invocation.macro, {}};
  for (const TokenStream& ts : testing::lex_inputs(invocation)) encode_stream(ts, call.input);
  return call;
}

std::vector<Call> mix() {
  std::vector<Call> calls;
  const char* items[] = {
      "async fn main() { println!(\"hi\"); }",
      "#[inline] pub async fn run<T: Send>(x: &mut T) -> Result<(), E> { let y = 1; y }",
      "fn not_async() {}",  // the macros' own error
  };
  const char* args[] = {"", "flavor = \"current_thread\", start_paused = true",
                        "worker_threads = 0", "foo = 1"};
  for (uint32_t macro = 0; macro < 6; ++macro) {
    for (const char* item : items) {
      for (const char* arg : args) calls.push_back(encode({macro, arg, item}));
    }
  }
  calls.push_back(encode({6, "", "(_, _, _)"}));
  calls.push_back(encode({6, "", "x"}));  // a stop: not a group
  calls.push_back(encode({testing::kCleanPattern, "", "Some(ref mut x) | (mut y, ref z)"}));
  // Deep input, which the threads' small stacks send on to fresh segments, and one past the
  // depth limit.
  for (size_t i = 0; i < std::size(testing::kDeepShapes); i += 3) {
    calls.push_back(encode(testing::kDeepShapes[i].make(600)));
  }
#if !defined(VORNIX_TEST_TSAN)
  // The race detector keeps each thread's call stack in a fixed table (64Ki frames), which
  // recursion to the depth limit overflows: that case is left to the builds without it.
  calls.push_back(encode(testing::kDeepShapes[1].make(syntax::kMaxNestingDepth + 1)));
#endif
  // Faults of the input itself.
  Call truncated = calls.front();
  truncated.input.resize(truncated.input.size() / 2);
  calls.push_back(truncated);
  calls.push_back({0, {0, 0, 0}});
  calls.push_back({99, {0}});
  return calls;
}

struct Result {
  int32_t status;
  std::vector<uint8_t> bytes;

  friend bool operator==(const Result&, const Result&) = default;
};

Result run(const Call& call) {
  VornixBuffer out{};
  int32_t status = vornix_macros_expand(call.macro, call.input.data(), call.input.size(), &out);
  Result result{status, std::vector<uint8_t>(out.data, out.data + out.len)};
  vornix_macros_free(&out);
  return result;
}

TEST(ConcurrentExpand, SixteenThreadsGetTheSingleThreadedResults) {
  const std::vector<Call> calls = mix();
  std::vector<Result> expected;
  for (const Call& call : calls) expected.push_back(run(call));
  for (int32_t status : {VORNIX_STATUS_OUTPUT, VORNIX_STATUS_STOP, VORNIX_STATUS_INTERNAL}) {
    bool seen = false;
    for (const Result& r : expected) seen = seen || r.status == status;
    EXPECT_TRUE(seen) << "the mix has no call with status " << status;
  }

  const char* rounds_setting = std::getenv("VORNIX_STRESS_ROUNDS");
  const int rounds = rounds_setting ? std::atoi(rounds_setting) : 2;
  constexpr int kThreads = 16;
  std::atomic<size_t> mismatches{0};
  std::atomic<size_t> first_mismatch{SIZE_MAX};
  std::vector<std::function<void()>> bodies;
  for (int t = 0; t < kThreads; ++t) {
    bodies.emplace_back([&, t] {
      // Each thread walks the mix from its own starting point, so that different calls overlap.
      for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < calls.size(); ++k) {
          size_t i = (k + static_cast<size_t>(t) * 7) % calls.size();
          if (!(run(calls[i]) == expected[i])) {
            ++mismatches;
            size_t none = SIZE_MAX;
            first_mismatch.compare_exchange_strong(none, i);
          }
        }
      }
    });
  }
  // Stacks of twice the room the readers keep free: ordinary calls run where they are, deep
  // ones switch stacks, many threads at once.
  std::vector<pthread_t> threads(kThreads);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 2 * syntax::kStackRedZone), 0);
  auto call = [](void* body) -> void* {
    (*static_cast<std::function<void()>*>(body))();
    return nullptr;
  };
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(pthread_create(&threads[t], &attr, call, &bodies[t]), 0);
  }
  pthread_attr_destroy(&attr);
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
  EXPECT_EQ(mismatches.load(), 0u) << "first at call " << first_mismatch.load();
  std::cout << kThreads << " threads x " << rounds << " rounds x " << calls.size() << " calls\n";
}

}  // namespace
}  // namespace vornix
