// An exception thrown on a fresh stack segment, deep in the readers, comes back to `expand`'s
// caller with its usual answer. Every allocation made off the arming thread's own stack fails
// while the test runs, which is to say every one made on a segment.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "src/lib.h"
#include "syntax/platform/stack.h"
#include "tests/core/deep_inputs.h"
#include "tests/syntax/nesting.h"

namespace {

std::atomic<bool> fail_off_stack{false};
std::atomic<uintptr_t> armed_low{0};
std::atomic<uintptr_t> armed_high{0};

bool allocation_fails() {
  if (!fail_off_stack.load()) return false;
  const uintptr_t here = syntax::platform::stack_position();
  return here <= armed_low.load() || here > armed_high.load();
}

}  // namespace

void* operator new(size_t size) {
  if (allocation_fails()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// g++ takes the replacement's free for one of memory from `new`.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t /*size*/) noexcept {
  std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace vornix {
namespace {

TEST(SegmentException, BadAllocOnAFreshSegmentIsOutOfMemory) {
  // A thread with less stack than the red zone: the readers move to a segment at once.
  syntax::testing::on_thread_with_stack(size_t{512} << 10, [] {
    const testing::Invocation call = testing::kDeepShapes[0].make(2000);
    std::vector<syntax::TokenStream> inputs = testing::lex_inputs(call);
    const syntax::platform::StackBounds bounds = syntax::platform::current_stack_bounds();
    if (!bounds.known()) GTEST_SKIP() << "stack bounds are not known on this host";
    armed_low = bounds.low;
    armed_high = bounds.high;
    fail_off_stack = true;
    Expansion e = expand(call.macro, inputs);
    fail_off_stack = false;
    ASSERT_TRUE(e.stop.has_value());
    EXPECT_EQ(*e.stop, "out of memory");
    EXPECT_TRUE(e.internal);
    // And the same input, allocations left alone, expands.
    inputs = testing::lex_inputs(call);
    EXPECT_FALSE(expand(call.macro, inputs).stop.has_value());
  });
}

}  // namespace
}  // namespace vornix
