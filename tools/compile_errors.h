#pragma once

// The compile errors inside an expansion, as the compiler will report them.

#include <string_view>
#include <vector>

#include "syntax/token_stream.h"
#include "tools/render_error.h"

namespace vornix::tool {

// Every `compile_error!("...")` of `ts`, at any depth, with an optional `::core::` or `::std::`
// in front; each error starts at the first token of that path and ends at the message, as rustc
// reports it. One raised at a generated span gets rustc's note that it comes from `origin`
// ("the attribute macro `vornix::main`").
[[nodiscard]] std::vector<Diagnostic> find_compile_errors(const SourceView& view,
                                                          const syntax::TokenStream& ts,
                                                          std::string_view origin);

}  // namespace vornix::tool
