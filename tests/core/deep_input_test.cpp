// Deep input through the macro table on any stack: the readers check the room left at every
// level and go on in fresh stack segments, so that every shape expands alike however little
// stack the caller has, and input that cannot be held is refused, never run into a crash.

#include <gtest/gtest.h>
#include <pthread.h>

// The stack measurement paints a thread stack of its own, which takes a POSIX host.
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#define DEEP_INPUT_PAINTED_STACK 1
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

#include "src/lib.h"
#include "syntax/deep_stack.h"
#include "tests/core/deep_inputs.h"
#include "tests/syntax/nesting.h"

namespace vornix {
namespace {

using syntax::StackOptions;
using syntax::testing::on_thread_with_stack;
using testing::DeepShape;
using testing::Invocation;
using testing::kDeepShapes;

// Every reservation fails, as when the address space is used up.
constexpr StackOptions kNoReservation{.largest_reservation = 0};

// The expansion as text, or its stop message.
std::string expansion(const Invocation& call, const StackOptions& stack = {}) {
  std::vector<syntax::TokenStream> inputs = testing::lex_inputs(call);
  Expansion e = expand(call.macro, inputs, stack);
  if (e.stop) return "stop: " + std::string(*e.stop);
  return std::string(syntax::to_source(e.tokens));
}

// "ok", "nesting too deep", or the stop message.
std::string outcome(const Invocation& call, const StackOptions& stack = {}) {
  std::string out = expansion(call, stack);
  if (out.starts_with("stop: ")) return out.substr(6);
  if (out.find("nesting too deep") != std::string::npos) return "nesting too deep";
  // The selection helper hands back a pattern it cannot read as it came (every pattern of the
  // table has binding modes to drop).
  if (call.macro == testing::kCleanPattern &&
      out == syntax::to_source(syntax::lex(call.item).tokens)) {
    return "nesting too deep";
  }
  return "ok";
}

TEST(DeepInput, EveryShapeExpandsAlikeOnEveryStack) {
  // 8,000 levels: on a thread whose stack holds them all in place, the reference; on a thread
  // with no more stack than the red zone, where every level runs in fresh segments (and any
  // recursion outside the readers' check would overflow); on an ordinary compiler thread; on
  // the test's own thread.
  const size_t levels = 8000;
  for (const DeepShape& s : kDeepShapes) {
    const Invocation call = s.make(levels);
    std::string reference;
    on_thread_with_stack(size_t{1} << 30, [&] { reference = expansion(call); });
    ASSERT_EQ(outcome(call), "ok") << s.name;
    std::string small;
    std::string ordinary;
    on_thread_with_stack(size_t{256} << 10, [&] { small = expansion(call); });
    on_thread_with_stack(size_t{8} << 20, [&] { ordinary = expansion(call); });
    EXPECT_TRUE(small == reference) << s.name << " on a small stack";
    EXPECT_TRUE(ordinary == reference) << s.name << " on an 8 MiB stack";
    EXPECT_TRUE(expansion(call) == reference) << s.name << " on the test's thread";
  }
}

TEST(DeepInput, PastTheLimitIsTooDeep) {
  // A type, a generic parameter, an expression and a pattern.
  for (const char* name : {"option types", "generic bounds", "paren args", "pattern tuples"}) {
    const DeepShape* s =
        std::find_if(std::begin(kDeepShapes), std::end(kDeepShapes),
                     [&](const DeepShape& d) { return d.name == std::string(name); });
    ASSERT_NE(s, std::end(kDeepShapes)) << name;
    EXPECT_EQ(outcome(s->make(syntax::kMaxNestingDepth + 1)), "nesting too deep") << name;
  }
}

TEST(DeepInput, WithoutFreshSegmentsDeepInputIsTooDeep) {
  // The room of the stack the call runs on is taken, what lies beyond it is refused, and
  // ordinary input expands as it always does.
  const Invocation ordinary = kDeepShapes[0].make(3);
  const std::string expected = expansion(ordinary);
  ASSERT_EQ(outcome(ordinary), "ok");
  for (size_t stack_bytes : {size_t{512} << 10, size_t{8} << 20}) {
    on_thread_with_stack(stack_bytes, [&] {
      EXPECT_EQ(expansion(ordinary, kNoReservation), expected) << stack_bytes;
      for (const DeepShape& s : kDeepShapes) {
        EXPECT_EQ(outcome(s.make(100000), kNoReservation), "nesting too deep")
            << s.name << " on " << stack_bytes << " bytes";
      }
    });
  }
  EXPECT_EQ(outcome(kDeepShapes[0].make(100000), kNoReservation), "nesting too deep");
}

TEST(DeepInput, UnknownBoundsGoOnInFreshSegments) {
  // On a stack the thread does not report, nothing is known of its room: every level runs in a
  // segment of its own making, and without segments only a modest depth is taken.
  const Invocation shallow = kDeepShapes[0].make(20);
  const Invocation deep = kDeepShapes[0].make(8000);
  const std::string expected_shallow = expansion(shallow);
  const std::string expected_deep = expansion(deep);
  std::string shallow_blind;
  std::string deep_blind;
  std::string deep_segments;
  const bool ran = syntax::run_on_fresh_stack(size_t{64} << 20, [&](syntax::platform::StackBounds) {
    if (syntax::platform::current_stack_bounds().known()) return;
    shallow_blind = expansion(shallow, kNoReservation);
    deep_blind = outcome(deep, kNoReservation);
    deep_segments = expansion(deep);
  });
  if (!ran || deep_segments.empty()) GTEST_SKIP() << "no fresh stack of unknown bounds here";
  EXPECT_EQ(shallow_blind, expected_shallow);
  EXPECT_EQ(deep_blind, "nesting too deep");
  EXPECT_TRUE(deep_segments == expected_deep);
}

#if defined(DEEP_INPUT_PAINTED_STACK)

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

TEST(DeepInput, ALevelStaysFarBelowTheRedZone) {
  // Measured on a stack that holds both depths in place (no segment taken, which the
  // reservations' failing would turn into an error): what one more level costs, on every
  // path, must stay far below the margin kept free under the deepest level, so that a frame
  // that grows is noticed long before it could overrun it.
  const size_t low = 100;
  const size_t high = 400;
  const PaintedStack stack(size_t{32} << 20);
  size_t worst = 0;
  for (const DeepShape& s : kDeepShapes) {
    std::string at_low;
    std::string at_high;
    const size_t used_low = stack.run([&] { at_low = outcome(s.make(low), kNoReservation); });
    const size_t used_high = stack.run([&] { at_high = outcome(s.make(high), kNoReservation); });
    ASSERT_EQ(at_low, "ok") << s.name;
    ASSERT_EQ(at_high, "ok") << s.name;
    const size_t per_level = used_high > used_low ? (used_high - used_low) / (high - low) : 0;
    EXPECT_LT(per_level, syntax::kStackRedZone / 8) << s.name;
    worst = std::max(worst, per_level);
    std::cout << s.name << ": " << per_level << " bytes a level\n";
  }
  std::cout << "worst: " << worst << " bytes a level (red zone " << syntax::kStackRedZone << ")\n";
}

#endif

}  // namespace
}  // namespace vornix
