#pragma once

// Running work on a fresh stack, exceptions included: the platform module switches stacks for a
// function that must not throw; this carries an exception across the switch instead.

#include <cstddef>
#include <exception>

#include "syntax/nesting_limit.h"
#include "syntax/platform/stack.h"

namespace syntax {

// Calls `fn(bounds)` on a fresh stack of `bytes` bytes and gives true, or gives false without
// calling it when no such stack can be had (or `options` forbids it). An exception that `fn`
// throws is thrown again here, back on the caller's stack.
template <class F>
bool run_on_fresh_stack(size_t bytes, F&& fn, const StackOptions& options = {}) {
  if (bytes > options.largest_reservation) return false;
  struct Call {
    F* fn;
    std::exception_ptr error;
  } call{&fn, nullptr};
  const bool ran = platform::run_on_fresh_stack(
      bytes,
      [](void* p, platform::StackBounds bounds) {
        auto* c = static_cast<Call*>(p);
        try {
          (*c->fn)(bounds);
        } catch (...) {
          // Unwinding must not cross the stack switch: carry the exception back instead.
          c->error = std::current_exception();
        }
      },
      &call);
  if (call.error) std::rethrow_exception(call.error);
  return ran;
}

}  // namespace syntax
