#pragma once

// Putting the expansions of inner items into the expansion that holds them.

#include <span>

#include "syntax/token_stream.h"

namespace vornix::tool {

struct TreeReplacement {
  syntax::TokenRange range;  // whole trees of one group (or of the top level)
  const syntax::TokenStream* with;
};

// `base` with each range replaced; the ranges in order and disjoint. The groups around a
// replacement are rebuilt with their spans (and no origin); everything else is copied as it
// is. Linear in the sizes of `base` and of the replacements.
[[nodiscard]] syntax::TokenStream splice_trees(const syntax::TokenStream& base,
                                               std::span<const TreeReplacement> replacements);

}  // namespace vornix::tool
