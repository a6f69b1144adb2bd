#pragma once

// The --tokens view: one token per line with its kind, spacing and where its span points.

#include <string>

#include "syntax/token_stream.h"
#include "tools/render_error.h"

namespace vornix::tool {

// Lines such as `Punct ':' joint 3:5` or `Ident body call site`, indented by group level; a
// group shows its delimiters and the spans of the whole group and of each delimiter.
[[nodiscard]] std::string dump_tokens(const syntax::TokenStream& ts, const SourceView& view);

}  // namespace vornix::tool
