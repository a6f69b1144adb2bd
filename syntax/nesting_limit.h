#pragma once

#include <cstddef>
#include <cstdint>

#include "syntax/platform/stack.h"

namespace syntax {

// Nesting deeper than this is refused with a clear error instead of risking the stack. It is far
// above what the compiler delivers to a macro (the compiler's own parser gives up first).
inline constexpr uint32_t kMaxNestingDepth = 150000;

// The stack kept free below every level of nesting that the readers enter: a design margin far
// above what one level of them and the work below the deepest level take, even unoptimised and
// instrumented by the sanitizers (tests/core/deep_input_test.cpp measures a level against it).
inline constexpr size_t kStackRedZone = size_t{256} * 1024;

// Where the stack has less room than that, the nesting goes on in a fresh segment of this
// size, reserved and committed only as it is used; a level that fills it moves on to another.
inline constexpr size_t kStackSegmentBytes = size_t{8} << 20;

// Without known stack bounds nor any way to get a fresh segment (a host the platform module
// does not know), the readers take this many levels and no more: at a few KiB a level, a few
// hundred KiB, well within the stack that threads get by default on the common systems.
inline constexpr uint32_t kBlindNestingDepth = 128;

// How a fresh segment is reserved. Tests use it to make reservations fail as they do when the
// address space runs out.
struct StackOptions {
  // Reservations of more bytes than this fail.
  size_t largest_reservation = SIZE_MAX;
};

// How deeply the recursive readers may nest, and on what: past `depth` they stop with "nesting
// too deep"; `stack` is the stack they start on, whose room is checked at every level
// (unknown bounds count as no room). One expansion's parsers all share what `expand` found.
struct NestingLimit {
  uint32_t depth = kMaxNestingDepth;
  platform::StackBounds stack;
  StackOptions options;
};

// The limit for readers that run on the caller's stack.
inline NestingLimit nesting_on_this_stack(StackOptions options = {}) {
  return {kMaxNestingDepth, platform::current_stack_bounds(), options};
}

}  // namespace syntax
