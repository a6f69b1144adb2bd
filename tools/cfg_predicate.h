#pragma once

// What can be told from the text alone about a `#[cfg(...)]` attribute: only predicates built
// from `true`, `false`, `any()`, `all()` and `not()` have a known value. Every option name
// (`test`, `unix`, `feature = "x"`, also the `FALSE` of a common idiom) is set or not by the
// build, which the text does not show.

#include <cstdint>

#include "syntax/token_stream.h"

namespace vornix::tool {

enum class CfgValue : uint8_t { False, True, Unknown };

// True when the attribute whose bracket group is at `bracket` is `cfg(P)` with P known false:
// the compiler removes what it is on before any macro sees it.
[[nodiscard]] bool removes_by_cfg(const syntax::TokenStream& ts, syntax::TokenIndex bracket);

// The value of the predicate made of the trees of [begin, end).
[[nodiscard]] CfgValue cfg_value(const syntax::TokenStream& ts, syntax::TokenIndex begin,
                                 syntax::TokenIndex end);

}  // namespace vornix::tool
