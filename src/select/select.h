#pragma once

#include "src/expansion.h"
#include "syntax/token_stream.h"

namespace vornix::select {

// `pub(super) enum Out<_0, ..> { _0(_0), .., Disabled, } pub(super) type Mask = uN;` for one
// branch per top-level tree of the input's first group; stops on unusable input.
[[nodiscard]] Expansion declare_output_enum(syntax::TokenStream input);

// The input pattern without binding modes, or the input unchanged when it is not one pattern.
[[nodiscard]] syntax::TokenStream clean_pattern_macro(syntax::TokenStream input);

}  // namespace vornix::select
