#pragma once

#include "syntax/token_stream.h"

namespace vornix::entry {

// The front ends of the entry-point attributes: the function rewritten to build a runtime and
// block on its body, or, on a problem, the best-effort output followed by one compile error.
[[nodiscard]] syntax::TokenStream main(syntax::TokenStream args, syntax::TokenStream item,
                                       bool rt_multi_thread);
[[nodiscard]] syntax::TokenStream test(syntax::TokenStream args, syntax::TokenStream item,
                                       bool rt_multi_thread);

}  // namespace vornix::entry
