#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "syntax/checked.h"
#include "syntax/platform/thread.h"
#include "syntax/span.h"
#include "syntax/text.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace syntax {

struct MacroErrorMessage {
  Text text;
  Span start_span;  // the path and the `!` of the rendered invocation
  Span end_span;    // the brace group and the string literal
};

// The error value of every fallible operation. Pure data until rendered: one or more messages
// with span pairs, never a reference to the tokens they were made from.
class [[nodiscard]] MacroError {
 public:
  static MacroError at_span(Span span, Text text);
  static MacroError with_range(Span start, Span end, Text text);
  // Over a node already printed to its tokens: from the first top-level tree's span to the last
  // one's; the call site when `printed` is empty.
  static MacroError spanning(const TokenStream& printed, Text text);
  // Over the whole trees in [range.begin, range.end) of `ts`, without printing them first.
  static MacroError spanning(const TokenStream& ts, TokenRange range, Text text);

  // Out of line: an error is moved and dropped at each of the parsers' many error sites, and
  // the vector's code written out at each of them costs the compiler more than the calls cost
  // an expansion.
  MacroError(MacroError&& other) noexcept;
  MacroError(const MacroError& other);
  MacroError& operator=(MacroError&& other) noexcept;
  MacroError& operator=(const MacroError& other);
  ~MacroError();

  [[nodiscard]] const Vec<MacroErrorMessage>& messages() const { return messages_; }
  [[nodiscard]] const Text& text() const { return messages_.front().text; }

  // The eight-tree `::core::compile_error! { "..." }` form of each message, concatenated.
  [[nodiscard]] TokenStream compile_error_tokens() const&;
  [[nodiscard]] TokenStream compile_error_tokens() &&;
  void render_into(TokenStream& out) const;

 private:
  MacroError(Span start, Span end, Text text);

  Vec<MacroErrorMessage> messages_;
  // Spans are only meaningful on the thread that made them: the compiler's span handles are
  // per-thread, so rendering elsewhere falls back to that thread's call site.
  platform::ThreadTag thread_ = platform::ThreadTag::current();
};

// Whether a Result holds its value: what does not depend on the value's type, compiled once
// rather than for each of the dozen types the parsers return.
struct ResultFlag {
  bool ok_;
  [[nodiscard]] bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
};

// Fallible results: the value, or the first error, by value. A plain tagged union: every
// parser returns one, for a dozen value types, and two `std::optional`s per type cost the
// compiler several times what this does.
template <class T>
class [[nodiscard]] Result : private ResultFlag {
  static_assert(std::is_nothrow_move_constructible_v<T>, "a Result is remade in place by moving");

 public:
  // Implicit by design. By reference rather than by value: a by-value parameter is moved
  // once more and destroyed at every return site of every parser.
  Result(T&& value) : ResultFlag{true}, value_(std::move(value)) {}            // NOLINT
  Result(const T& value) : ResultFlag{true}, value_(value) {}                  // NOLINT
  Result(MacroError&& error) : ResultFlag{false}, error_(std::move(error)) {}  // NOLINT
  Result(const MacroError& error) : ResultFlag{false}, error_(error) {}        // NOLINT
  // Moves never throw; a copy is made before the old content is dropped, so one that throws
  // leaves the target as it was.
  Result(Result&& other) noexcept : ResultFlag{other.ok_} {
    if (ok_) {
      ::new (static_cast<void*>(&value_)) T(std::move(other.value_));
    } else {
      ::new (static_cast<void*>(&error_)) MacroError(std::move(other.error_));
    }
  }
  Result(const Result& other) : ResultFlag{other.ok_} {
    if (ok_) {
      ::new (static_cast<void*>(&value_)) T(other.value_);
    } else {
      ::new (static_cast<void*>(&error_)) MacroError(other.error_);
    }
  }
  // Made anew in place, from the members there are already, rather than from a third pair of
  // a destroy and a construct written out for each value type.
  Result& operator=(Result&& other) noexcept {
    if (this != &other) {
      this->~Result();
      ::new (static_cast<void*>(this)) Result(std::move(other));
    }
    return *this;
  }
  Result& operator=(const Result& other) {
    if (this != &other) *this = Result(other);
    return *this;
  }
  ~Result() {
    if (!ok_) {
      error_.~MacroError();
    } else if constexpr (!std::is_trivially_destructible_v<T>) {
      value_.~T();
    }
  }

  using ResultFlag::ok;
  using ResultFlag::operator bool;
  T& value() & {
    VORNIX_EXPECT(ok_);
    return value_;
  }
  const T& value() const& {
    VORNIX_EXPECT(ok_);
    return value_;
  }
  T&& value() && {
    VORNIX_EXPECT(ok_);
    return std::move(value_);
  }
  T& operator*() & {
    VORNIX_EXPECT(ok_);
    return value_;
  }
  const T& operator*() const& {
    VORNIX_EXPECT(ok_);
    return value_;
  }
  T* operator->() {
    VORNIX_EXPECT(ok_);
    return &value_;
  }
  const T* operator->() const {
    VORNIX_EXPECT(ok_);
    return &value_;
  }
  MacroError& error() & {
    VORNIX_EXPECT(!ok_);
    return error_;
  }
  MacroError&& error() && {
    VORNIX_EXPECT(!ok_);
    return std::move(error_);
  }

 private:
  union {
    T value_;
    MacroError error_;
  };
};

// For operations that only succeed or fail.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() {
  return Unit{};
}

}  // namespace syntax
