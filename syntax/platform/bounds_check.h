#pragma once

// Shared by the platform module's sources: the reported bounds, kept only when the caller's
// frame lies inside them.

#include "syntax/platform/stack.h"

namespace syntax::platform {

inline StackBounds bounds_around(uintptr_t low, uintptr_t high, uintptr_t here) {
  const StackBounds reported{low, high};
  return reported.known() && reported.contains(here) ? reported : StackBounds{};
}

}  // namespace syntax::platform
