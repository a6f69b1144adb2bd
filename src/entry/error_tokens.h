#pragma once

#include "syntax/macro_error.h"
#include "syntax/token_stream.h"

namespace vornix::entry {

// `tokens`, untouched, followed by the compile-error invocations of `error`.
[[nodiscard]] syntax::TokenStream token_stream_with_error(syntax::TokenStream tokens,
                                                          syntax::MacroError error);

}  // namespace vornix::entry
