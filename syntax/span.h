#pragma once

#include <cstdint>

namespace syntax {

// A span is a pair of handles: one whose name resolution applies, one whose source position
// applies. Handle 0 is the call site of the macro invocation; every other handle is owned by
// whoever made the span (the bridge's table of compiler spans, or the lexer's source map), and
// only that owner can turn it into a file, line and column.
//
// A plain span has equal handles. `located_at` keeps this span's resolution and takes the other
// span's position, which is exactly what the compiler's `Span::located_at` does, so the pair
// composes without ever needing the compiler.
struct Span {
  uint32_t resolution = 0;
  uint32_t position = 0;

  static constexpr Span call_site() { return {}; }
  static constexpr Span from_handle(uint32_t handle) { return {handle, handle}; }

  [[nodiscard]] constexpr Span located_at(Span other) const { return {resolution, other.position}; }
  [[nodiscard]] constexpr bool is_call_site() const { return resolution == 0 && position == 0; }
  [[nodiscard]] constexpr bool is_plain() const { return resolution == position; }

  friend constexpr bool operator==(Span, Span) = default;
};

static_assert(sizeof(Span) == 8);

}  // namespace syntax
