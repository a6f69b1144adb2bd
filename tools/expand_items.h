#pragma once

// Expanding the annotated items of a file the way the compiler does: each item found in the file
// is expanded, then each annotated item found in what that expansion wrote, and so on.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "src/expansion.h"
#include "syntax/token_stream.h"
#include "tools/invocations.h"

namespace vornix::tool {

// The compiler's default recursion limit: an item inside this many expansions is not expanded.
inline constexpr uint32_t kRecursionLimit = 128;

struct ItemExpansion {
  Invocation invocation;           // in the file, or in the output of expansion `within`
  std::optional<uint32_t> within;  // the expansion whose output holds the item
  bool beyond_limit = false;       // not run: nested too deep; the item stays as written
  Expansion expansion;             // what this invocation wrote, stamped (token_origins.h)
  std::vector<uint32_t> nested;    // the expansions of the items in that output, in order
  syntax::TokenStream spliced;     // that output with each nested expansion in place, if any

  // The final text of the item: what it wrote, with every item nested in it expanded.
  [[nodiscard]] const syntax::TokenStream& output() const {
    return nested.empty() ? expansion.tokens : spliced;
  }
};

// Every expansion, the outer before the inner and in source order otherwise (so `within` is
// always smaller than the index of the expansion it holds). `file` must be stamped as input.
[[nodiscard]] std::vector<ItemExpansion> expand_items(const syntax::TokenStream& file,
                                                      std::string_view crate_alias,
                                                      Runtime runtime);

}  // namespace vornix::tool
