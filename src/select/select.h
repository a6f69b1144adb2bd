#pragma once

#include "src/expansion.h"
#include "syntax/ast.h"
#include "syntax/nesting_limit.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace vornix::select {

// `pub(super) enum Out<_0, ..> { _0(_0), .., Disabled, } pub(super) type Mask = uN;` for one
// branch per top-level tree of the input's first group; stops on unusable input.
[[nodiscard]] Expansion declare_output_enum(syntax::TokenStream input);

// The input pattern without binding modes, or the input unchanged when it is not one pattern
// (nested deeper than `nesting` included).
[[nodiscard]] syntax::TokenStream clean_pattern_macro(syntax::TokenStream input,
                                                      syntax::NestingLimit nesting = {});

// Drops the binding modes of `pat` that the walk reaches: `ref` and `mut` of identifier
// bindings and the `mut` of reference patterns, through subpatterns, alternatives, slices,
// tuples, tuple structs, struct fields and type ascriptions (not into parenthesised patterns).
// Each dropped token is cleared from its node and marked in `removed`, which is indexed like
// the stream the pattern was parsed from.
void clean_pattern(syntax::Ast& ast, syntax::PatId pat, syntax::Vec<bool>& removed);

}  // namespace vornix::select
