// Deep input through the macro table on whatever stack can be had. Every recursive path must stay
// within the frame bound that the stack sizing assumes, and when no stack sized for the input can
// be reserved, input deeper than the stack obtained holds is refused, never run into a crash.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

#include "src/lib.h"
#include "syntax/deep_stack.h"
#include "tests/core/deep_inputs.h"

namespace vornix {
namespace {

using syntax::stack_bytes_for;
using syntax::StackOptions;
using testing::DeepShape;
using testing::Invocation;
using testing::kDeepShapes;

// Every reservation fails, as when the address space is used up.
constexpr StackOptions kNoReservation{.largest_reservation = 0};

// "ok", "nesting too deep", or the stop message.
std::string outcome(const Invocation& call, const StackOptions& stack) {
  std::vector<syntax::TokenStream> inputs = testing::lex_inputs(call);
  Expansion e = expand(call.macro, inputs, stack);
  if (e.stop) return *e.stop;
  std::string out = syntax::to_source(e.tokens);
  if (out.find("nesting too deep") != std::string::npos) return "nesting too deep";
  // The selection helper hands back a pattern it cannot read as it came (every pattern of the
  // table has binding modes to drop).
  if (call.macro == testing::kCleanPattern &&
      out == syntax::to_source(syntax::lex(call.item).tokens)) {
    return "nesting too deep";
  }
  return "ok";
}

// A thread stack owned by the test, painted before each run so that its deepest use can be read
// afterwards, with a guard page below it.
class PaintedStack {
 public:
  explicit PaintedStack(size_t bytes) : bytes_(bytes) {}

  // Runs `fn` on a thread on this stack; gives the most bytes of it that were used.
  size_t run(const std::function<void()>& fn) const {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* base = mmap(nullptr, bytes_ + page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    EXPECT_NE(base, MAP_FAILED);
    if (base == MAP_FAILED) return 0;
    mprotect(base, page, PROT_NONE);
    auto* low = static_cast<unsigned char*>(base) + page;
    std::memset(low, kPaint, bytes_);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, low, bytes_);
    pthread_t thread;
    auto call = [](void* f) -> void* {
      (*static_cast<const std::function<void()>*>(f))();
      return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    uint64_t paint = 0;
    std::memset(&paint, kPaint, sizeof paint);
    size_t untouched = 0;  // in words, then in bytes
    while (untouched < bytes_ / 8 && reinterpret_cast<const uint64_t*>(low)[untouched] == paint) {
      ++untouched;
    }
    untouched *= 8;
    while (untouched < bytes_ && low[untouched] == kPaint) ++untouched;
    munmap(base, bytes_ + page);
    return bytes_ - untouched;
  }

 private:
  static constexpr unsigned char kPaint = 0xa5;
  size_t bytes_;
};

TEST(DeepInput, EveryPathStaysWithinTheFrameBound) {
  // Run on the test's own stack (no reservation), the readers' use of it is measured between two
  // depths: what one more level costs, on every path, must leave a margin under the bound, and
  // so must what the frames below the first level take.
  const size_t per_level_bound = stack_bytes_for(1) - stack_bytes_for(0);
  const size_t below_bound = stack_bytes_for(0);
  const size_t low = 200;
  const size_t high = 1000;
  const PaintedStack stack(stack_bytes_for(high + 100));
  size_t worst_level = 0;
  size_t worst_below = 0;
  for (const DeepShape& s : kDeepShapes) {
    std::string at_low;
    std::string at_high;
    const size_t used_low = stack.run([&] { at_low = outcome(s.make(low), kNoReservation); });
    const size_t used_high = stack.run([&] { at_high = outcome(s.make(high), kNoReservation); });
    ASSERT_EQ(at_low, "ok") << s.name;
    ASSERT_EQ(at_high, "ok") << s.name;
    const size_t per_level = used_high > used_low ? (used_high - used_low) / (high - low) : 0;
    const size_t below = used_low > per_level * low ? used_low - per_level * low : 0;
    EXPECT_LE(per_level, per_level_bound * 3 / 4) << s.name;
    EXPECT_LE(below, below_bound * 3 / 4) << s.name;
    worst_level = std::max(worst_level, per_level);
    worst_below = std::max(worst_below, below);
    std::cout << s.name << ": " << per_level << " bytes a level, " << below << " below\n";
  }
  std::cout << "worst: " << worst_level << " bytes a level (bound " << per_level_bound << "), "
            << worst_below << " below (bound " << below_bound << ")\n";
}

TEST(DeepInput, FailedReservationRefusesWhatTheCallersStackCannotHold) {
  // On a thread of the size a compiler thread commonly has, and on one that holds twice as many
  // levels as small inputs reach: the depth the stack holds is taken, and what lies beyond is
  // refused (that the depth taken fits is the frame bound's test).
  for (size_t stack_bytes : {size_t{8} << 20, stack_bytes_for(2 * syntax::kSmallInputTokens)}) {
    const PaintedStack stack(stack_bytes);
    const bool holds_small_inputs = stack_bytes >= stack_bytes_for(syntax::kSmallInputTokens);
    const size_t levels = 4 * std::max<size_t>(syntax::nesting_limit_for(stack_bytes).depth, 1000);
    for (const DeepShape& s : kDeepShapes) {
      std::string got;
      stack.run([&] { got = outcome(s.make(levels), kNoReservation); });
      EXPECT_EQ(got, holds_small_inputs ? "nesting too deep" : "out of memory")
          << s.name << " on " << stack_bytes << " bytes";
    }
  }
}

TEST(DeepInput, FailedReservationOnTheMainThreadIsOutOfMemory) {
  // The main thread's stack has no bounds that can be known exactly: nothing deep runs there.
  Invocation call = kDeepShapes[0].make(10000);
  std::vector<syntax::TokenStream> inputs = testing::lex_inputs(call);
  Expansion e = expand(call.macro, inputs, kNoReservation);
  ASSERT_TRUE(e.stop.has_value());
  EXPECT_EQ(*e.stop, "out of memory");
  EXPECT_TRUE(e.internal);
}

TEST(DeepInput, SmallerReservationsAreTriedAndTheirDepthKept) {
  // Reservations up to a few thousand levels succeed: the halving finds one, whose depth is
  // then all that is taken.
  const StackOptions small{.largest_reservation = stack_bytes_for(4000)};
  for (const DeepShape& s : kDeepShapes) {
    EXPECT_EQ(outcome(s.make(1000), small), "ok") << s.name;
    EXPECT_EQ(outcome(s.make(16000), small), "nesting too deep") << s.name;
  }
}

}  // namespace
}  // namespace vornix
