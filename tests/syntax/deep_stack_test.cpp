// The fresh stacks the readers go on with when the one they run on is nearly used up: the work
// runs there (however little stack the caller has left), exceptions come back, and a fresh
// stack is refused rather than overrun.

#include "syntax/deep_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/syntax/nesting.h"

namespace syntax {
namespace {

using platform::StackBounds;

constexpr size_t kFreshBytes = size_t{8} << 20;

// Recursion whose frames cannot be folded away: the frame is live across the call.
__attribute__((noinline)) int depth_of(int n) {
  volatile char pad[256];
  pad[0] = 1;
  if (n == 0) return 0;
  int below = depth_of(n - 1);
  return below + pad[0];
}

TEST(DeepStack, WorkRunsOnTheFreshStackItIsGiven) {
  // From a thread with little stack: 8,000 frames of at least 256 bytes (2 MiB) fit only on
  // the fresh stack, whose bounds hold the work's frame and are not the caller's.
  testing::on_thread_with_stack(size_t{256} << 10, [] {
    const StackBounds caller = platform::current_stack_bounds();
    StackBounds given;
    uintptr_t seen_at = 0;
    int result = 0;
    const bool ran = run_on_fresh_stack(kFreshBytes, [&](StackBounds bounds) {
      given = bounds;
      seen_at = platform::stack_position();
      result = depth_of(8000);
    });
    if (!ran) GTEST_SKIP() << "no fresh stacks on this host";
    EXPECT_EQ(result, 8000);
    EXPECT_TRUE(given.contains(seen_at));
    EXPECT_GE(given.high - given.low, kFreshBytes);
    EXPECT_FALSE(caller.contains(seen_at));
  });
}

TEST(DeepStack, TheThreadsBoundsHoldItsFrames) {
  // On the main thread, on one of our own (which may get more than it asked for), and on a
  // fresh stack, which the thread's bounds describe on some hosts and not on others: bounds
  // given are never ones that the frame lies outside.
  const StackBounds main_thread = platform::current_stack_bounds();
  if (!main_thread.known()) GTEST_SKIP() << "stack bounds are not known on this host";
  EXPECT_TRUE(main_thread.contains(platform::stack_position()));
  testing::on_thread_with_stack(size_t{1} << 20, [] {
    const StackBounds bounds = platform::current_stack_bounds();
    EXPECT_TRUE(bounds.contains(platform::stack_position()));
    EXPECT_GE(bounds.high - bounds.low, size_t{512} << 10);
  });
  StackBounds on_fresh;
  uintptr_t fresh_frame = 0;
  if (run_on_fresh_stack(kFreshBytes, [&](StackBounds) {
        on_fresh = platform::current_stack_bounds();
        fresh_frame = platform::stack_position();
      })) {
    EXPECT_TRUE(!on_fresh.known() || on_fresh.contains(fresh_frame));
  }
}

TEST(DeepStack, ExceptionsComeBackToTheCaller) {
  // Through one fresh stack, and through one made on another.
  const auto throws_on = [](int stacks) {
    const auto deeper = [](auto& self, int left) -> void {
      if (left == 0) throw std::runtime_error("from below");
      if (!run_on_fresh_stack(kFreshBytes, [&](StackBounds) { self(self, left - 1); })) {
        throw std::logic_error("no fresh stack");
      }
    };
    deeper(deeper, stacks);
  };
  for (int stacks : {1, 2}) {
    try {
      throws_on(stacks);
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "from below");
    } catch (const std::logic_error&) {
      GTEST_SKIP() << "no fresh stacks on this host";
    }
  }
}

TEST(DeepStack, ARefusedReservationRunsNothing) {
  bool called = false;
  EXPECT_FALSE(run_on_fresh_stack(
      kFreshBytes, [&](StackBounds) { called = true; }, StackOptions{.largest_reservation = 0}));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace syntax
