#pragma once

// Running deeply recursive work on a stack sized for its input.
//
// The parsers recurse once per level of nesting, and a macro's input can nest as deeply as the
// compiler lets it (thousands of levels), while the thread the compiler calls us on has a
// stack of unknown remaining size. Every level of nesting costs at least one token, so a stack
// proportional to the token count is always enough: small inputs run where they are, larger
// ones on a fresh stack reserved (not committed) for them and released afterwards.
//
// The reservation can fail (a limited or used-up address space). Then smaller stacks are tried,
// and last the rest of the caller's own stack where its bounds are known exactly; the work is
// told how deeply it may nest on the stack it got, so that input deeper than that stack holds is
// refused with an error instead of overflowing it. Without any such stack the work does not run.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "syntax/nesting_limit.h"

namespace syntax {

// How the stack is reserved. Tests use it to make reservations fail as they do when the address
// space runs out.
struct StackOptions {
  // Reservations of more bytes than this fail.
  size_t largest_reservation = SIZE_MAX;
  // Stacks smaller than this are not tried, nor is the caller's stack when less of it is left.
  size_t smallest_stack = 0;
};

// Stack bytes for `levels` levels of nesting, including the frames below the first level.
[[nodiscard]] size_t stack_bytes_for(size_t levels);

// The nesting that `stack_bytes` bytes of stack are known to hold.
[[nodiscard]] NestingLimit nesting_limit_for(size_t stack_bytes);

// Calls `fn(arg, limit)` on the largest stack of at most `stack_bytes` bytes that can be reserved
// (halving down to a floor), else on the rest of the caller's stack when its bounds are known,
// `limit` being what that stack holds. Gives false, without calling `fn`, when no stack holding
// `kSmallInputTokens` levels can be had. `fn` must not let an exception escape.
[[nodiscard]] bool run_on_deep_stack(size_t stack_bytes, void (*fn)(void*, NestingLimit), void* arg,
                                     const StackOptions& options) noexcept;

// Runs `fn(NestingLimit)` on a stack for an input of `tokens` tokens; throws std::bad_alloc when
// no stack can be had. A `fn()` that takes no limit is run only on a stack sized for the input.
template <class F>
void with_deep_stack(size_t tokens, F&& fn, StackOptions options = {}) {
  if constexpr (!std::is_invocable_v<F&, NestingLimit>) {
    options.smallest_stack = stack_bytes_for(tokens);
    with_deep_stack(
        tokens, [&fn](NestingLimit) { fn(); }, options);
  } else {
    if (tokens <= kSmallInputTokens) {
      fn(kSmallInputNesting);
      return;
    }
    struct Call {
      F* fn;
      std::exception_ptr error;
    } call{&fn, nullptr};
    bool ran = run_on_deep_stack(
        stack_bytes_for(tokens),
        [](void* p, NestingLimit limit) {
          auto* c = static_cast<Call*>(p);
          try {
            (*c->fn)(limit);
          } catch (...) {
            // Unwinding must not cross the stack switch: carry the exception back instead.
            c->error = std::current_exception();
          }
        },
        &call, options);
    if (!ran) throw std::bad_alloc();
    if (call.error) std::rethrow_exception(call.error);
  }
}

}  // namespace syntax
