#pragma once

#include "src/entry/entry_kind.h"
#include "syntax/nesting_limit.h"
#include "syntax/token_stream.h"

namespace vornix::entry {

// The front end of the entry-point attributes: the function rewritten to build a runtime and
// block on its body, or, on a problem, the best-effort output followed by one compile error.
// Input nested deeper than `nesting` is such a problem.
[[nodiscard]] syntax::TokenStream expand(EntryKind kind, syntax::TokenStream args,
                                         syntax::TokenStream item,
                                         syntax::NestingLimit nesting = {});

}  // namespace vornix::entry
