#pragma once

#include "syntax/opt.h"
#include "syntax/text.h"
#include "syntax/token_stream.h"

namespace vornix {

// What one macro invocation gives back: tokens, or a stop message that the compiler reports as
// the failure of the invocation (the bridge turns it into a panic with exactly that text).
// A stop is either the macro's own answer to unusable input, or, with `internal` set, a fault of
// this library, which the bridge reports as such.
struct [[nodiscard]] Expansion {
  syntax::TokenStream tokens;
  syntax::Opt<syntax::Text> stop;
  bool internal = false;

  static Expansion of(syntax::TokenStream tokens) { return {std::move(tokens), syntax::none}; }
  static Expansion stopped(syntax::Text message) { return {{}, std::move(message)}; }
  static Expansion failed(syntax::Text message) { return {{}, std::move(message), true}; }
};

}  // namespace vornix
