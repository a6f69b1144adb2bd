// Deep input on the two kinds of thread that call the macros: a program's main thread, whose
// stack bounds are not known, and a thread of the size the compiler gives its expansion thread,
// 8 MiB, too small for the nesting below unless the work moves to a stack of its own. Every
// shape must expand on both, and past the depth limit be refused on both, on every system and
// architecture the core is built for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if __has_include(<pthread.h>)
#include <pthread.h>
#define VORNIX_TEST_SIZED_THREADS 1
#endif

#include "src/lib.h"
#include "syntax/nesting_limit.h"
#include "syntax/token_stream.h"
#include "tests/core/deep_inputs.h"

namespace vornix {
namespace {

using testing::DeepShape;
using testing::Invocation;
using testing::kDeepShapes;

// Deep enough that most shapes outgrow 8 MiB of the stack they are called on, shallow enough
// for a run under an emulator.
constexpr size_t kLevels = 20000;
constexpr size_t kEightMebibytes = size_t{8} << 20;

// "ok", "nesting too deep", or the stop message.
std::string deep_outcome(const Invocation& call) {
  std::vector<syntax::TokenStream> inputs = testing::lex_inputs(call);
  Expansion e = expand(call.macro, inputs);
  if (e.stop) return std::string(*e.stop);
  std::string out(syntax::to_source(e.tokens));
  if (out.find("nesting too deep") != std::string::npos) return "nesting too deep";
  // The pattern helper hands back a pattern it cannot read as it came.
  if (call.macro == testing::kCleanPattern &&
      out == syntax::to_source(syntax::lex(call.item).tokens)) {
    return "nesting too deep";
  }
  return "ok";
}

// The outcome of every shape at `levels`, and of the first shape past the depth limit, each
// computed by `run`, which calls its argument on the thread under test.
template <class Run>
void expect_deep_outcomes(Run run) {
  for (const DeepShape& s : kDeepShapes) {
    std::string got;
    run([&] { got = deep_outcome(s.make(kLevels)); });
    EXPECT_EQ(got, "ok") << s.name << " at " << kLevels << " levels";
  }
  const size_t beyond = size_t{syntax::kMaxNestingDepth} + 1000;
  std::string got;
  run([&] { got = deep_outcome(kDeepShapes[0].make(beyond)); });
  EXPECT_EQ(got, "nesting too deep") << kDeepShapes[0].name << " at " << beyond << " levels";
}

TEST(DeepThreads, MainThread) {
  expect_deep_outcomes([](auto&& fn) { fn(); });
}

#ifdef VORNIX_TEST_SIZED_THREADS
// Runs `fn` on a new thread with a stack of `bytes` bytes, which the system allocates.
template <class F>
void run_on_thread_of(size_t bytes, F& fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto call = [](void* f) -> void* {
    (*static_cast<F*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, call, &fn), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(DeepThreads, EightMebibyteThread) {
  expect_deep_outcomes([](auto&& fn) { run_on_thread_of(kEightMebibytes, fn); });
}
#endif

}  // namespace
}  // namespace vornix
