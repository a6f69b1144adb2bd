#pragma once

#include <cstddef>
#include <cstdint>

namespace syntax {

// Nesting deeper than this is refused with a clear error instead of risking the stack. It is far
// above what the compiler delivers to a macro (the compiler's own parser gives up first).
inline constexpr uint32_t kMaxNestingDepth = 150000;

// How deeply the recursive readers may nest on the stack they run on: past it they stop with
// "nesting too deep". Whoever picks the stack picks the limit (see syntax/deep_stack.h).
struct NestingLimit {
  uint32_t depth = kMaxNestingDepth;
};

// Inputs up to this many tokens run on the caller's stack, which is assumed to hold this many
// levels; every stack that deep work is moved to holds at least as many.
inline constexpr size_t kSmallInputTokens = 512;
inline constexpr NestingLimit kSmallInputNesting{static_cast<uint32_t>(kSmallInputTokens)};

}  // namespace syntax
