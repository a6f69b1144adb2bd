#pragma once

// The text of file mode: the source with the bytes of each expanded item replaced by its printed
// expansion.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "syntax/token_stream.h"
#include "tools/render_error.h"

namespace vornix::tool {

// Bytes from the first tree of `range` to the end of its last tree.
[[nodiscard]] ByteRange range_bytes(const SourceView& view, const syntax::TokenStream& ts,
                                    syntax::TokenRange range);

struct PrintedItem {
  ByteRange replaced;                 // of `source`
  const syntax::TokenStream* tokens;  // its final text; empty when it wrote nothing
};

// `source` with each item's bytes replaced by its printed tokens, the items in source order and
// disjoint. An expansion is indented as deep as the item's line; an item that shares its line
// with other code gets lines of its own, one level deeper, and what follows it on its last line
// moves to a line of its own.
[[nodiscard]] std::string replace_items(std::string_view source,
                                        std::span<const PrintedItem> items);

}  // namespace vornix::tool
