#pragma once

#include "syntax/nesting_limit.h"
#include "syntax/token_stream.h"

namespace vornix::entry {

// The front ends of the entry-point attributes: the function rewritten to build a runtime and
// block on its body, or, on a problem, the best-effort output followed by one compile error.
// Input nested deeper than `nesting` is such a problem.
[[nodiscard]] syntax::TokenStream main(syntax::TokenStream args, syntax::TokenStream item,
                                       bool rt_multi_thread, syntax::NestingLimit nesting = {});
[[nodiscard]] syntax::TokenStream test(syntax::TokenStream args, syntax::TokenStream item,
                                       bool rt_multi_thread, syntax::NestingLimit nesting = {});

}  // namespace vornix::entry
