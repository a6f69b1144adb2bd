#pragma once

// Lays tokens out as readable Rust source, close to rustfmt's style: statements and items on
// lines of their own, four spaces of indentation per brace level, the usual spacing around
// operators and none inside paths, calls, generics, attributes and lifetimes. Tokens alone do not
// say everything that rustfmt knows (a brace group may be a block, a struct literal or a use
// tree); the layout of each group is chosen from the tokens before it and inside it.
//
// Layout never changes the tokens: the text lexes back to exactly the tokens printed, with the
// spacing of every punctuation token that another follows (`: :` stays apart, `<>>` together).
// Where the text cannot say it, it says what the compiler's own printer would: a group without
// delimiters prints its content in place; a joint `/` before `/` or `*` prints apart, as it
// would otherwise open a comment. `print_check.h` states the comparison. Time and output size
// are linear in the input: each decision looks at a bounded number of tokens, and indentation
// stops growing past some depth.

#include <cstdint>
#include <string>

#include "syntax/token_stream.h"

namespace vornix::tool {

// The trees of `range`. The first line starts at the current position of whatever the caller
// prints before it; later lines are indented by `indent` spaces plus their own level.
[[nodiscard]] std::string pretty_print(const syntax::TokenStream& ts, syntax::TokenRange range,
                                       uint32_t indent = 0);

}  // namespace vornix::tool
