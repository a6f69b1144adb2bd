#pragma once

#include <optional>
#include <string>

#include "syntax/token_stream.h"

namespace vornix {

// What one macro invocation gives back: tokens, or a stop message that the compiler reports as
// the failure of the invocation (the bridge turns it into a panic with exactly that text).
struct [[nodiscard]] Expansion {
  syntax::TokenStream tokens;
  std::optional<std::string> stop;

  static Expansion of(syntax::TokenStream tokens) { return {std::move(tokens), std::nullopt}; }
  static Expansion stopped(std::string message) { return {{}, std::move(message)}; }
};

}  // namespace vornix
