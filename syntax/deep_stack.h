#pragma once

// Running deeply recursive work on a stack sized for its input.
//
// The parsers recurse once per level of nesting, and a macro's input can nest as deeply as the
// compiler lets it (thousands of levels), while the thread the compiler calls us on has a
// stack of unknown remaining size. Every level of nesting costs at least one token, so a stack
// proportional to the token count is always enough: small inputs run where they are, larger
// ones on a fresh stack reserved (not committed) for them and released afterwards.

#include <cstddef>
#include <exception>
#include <utility>

namespace syntax {

// Inputs up to this many tokens cannot nest deeply enough to matter on any stack.
inline constexpr size_t kSmallInputTokens = 512;

// Calls `fn(arg)` on a stack of at least `stack_bytes` bytes; calls it directly when no such
// stack can be had. `fn` must not let an exception escape.
void run_on_fresh_stack(size_t stack_bytes, void (*fn)(void*), void* arg) noexcept;

// Stack bytes that an input of `tokens` tokens may need.
[[nodiscard]] size_t stack_bytes_for(size_t tokens);

template <class F>
void with_deep_stack(size_t tokens, F&& fn) {
  if (tokens <= kSmallInputTokens) {
    fn();
    return;
  }
  struct Call {
    F* fn;
    std::exception_ptr error;
  } call{&fn, nullptr};
  run_on_fresh_stack(
      stack_bytes_for(tokens),
      [](void* p) {
        auto* c = static_cast<Call*>(p);
        try {
          (*c->fn)();
        } catch (...) {
          // Unwinding must not cross the stack switch: carry the exception back instead.
          c->error = std::current_exception();
        }
      },
      &call);
  if (call.error) std::rethrow_exception(call.error);
}

}  // namespace syntax
