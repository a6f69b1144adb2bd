#include "syntax/deep_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace syntax {
namespace {

// Recursion whose frames cannot be folded away: the frame is live across the call.
__attribute__((noinline)) int depth_of(int n) {
  volatile char pad[256];
  pad[0] = 1;
  if (n == 0) return 0;
  int below = depth_of(n - 1);
  return below + pad[0];
}

TEST(DeepStack, RecursionFarBeyondTheThreadStack) {
  // 200,000 frames of at least 256 bytes: 50 MiB, far above an 8 MiB thread stack.
  int result = 0;
  with_deep_stack(200000, [&] { result = depth_of(200000); });
  EXPECT_EQ(result, 200000);
}

TEST(DeepStack, ExceptionsComeBackToTheCaller) {
  EXPECT_THROW(with_deep_stack(100000, [] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(DeepStack, SmallInputsRunInPlace) {
  int calls = 0;
  with_deep_stack(3, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace syntax
