#pragma once

// Lays tokens out as readable Rust source, close to rustfmt's style: statements and items on
// lines of their own, four spaces of indentation per brace level, the usual spacing around
// operators and none inside paths, calls, generics, attributes and lifetimes. Tokens alone do not
// say everything that rustfmt knows (a brace group may be a block, a struct literal or a use
// tree); the layout of each group is chosen from the tokens before it and inside it.

#include <cstdint>
#include <string>

#include "syntax/token_stream.h"

namespace vornix::tool {

// The trees of `range`. The first line starts at the current position of whatever the caller
// prints before it; later lines are indented by `indent` spaces plus their own level.
[[nodiscard]] std::string pretty_print(const syntax::TokenStream& ts, syntax::TokenRange range,
                                       uint32_t indent = 0);

}  // namespace vornix::tool
