#pragma once

// The compile errors that expansions wrote, as the compiler will report them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "syntax/token_stream.h"
#include "tools/render_error.h"

namespace vornix::tool {

struct WrittenError {
  syntax::TokenIndex start;    // the first token of the invocation's path
  syntax::TokenIndex message;  // the string literal
  uint32_t expansion;          // which expansion wrote it (see token_origins.h)
};

// Every `compile_error!("...")` of `ts`, at any depth, that one expansion wrote whole: the name
// and the message stamped as written by it, the message a string value (a literal of the input
// never is one), with the `::core::` or `::std::` in front that the same expansion wrote. The
// user's own `compile_error!` is part of the output, not an error of the expansion: rustc
// reports it only where it is expanded itself, which the tool cannot tell (inside `quote!`,
// an unused `macro_rules!`, a removed `#[cfg]`).
[[nodiscard]] std::vector<WrittenError> find_written_errors(const syntax::TokenStream& ts);

// The error as rustc reports it: from the first token of the path to the message. One raised
// at a generated span gets rustc's note that it comes from `origin` ("the attribute macro
// `vornix::main`"); `view` must have the call site of the expansion that wrote it.
[[nodiscard]] Diagnostic error_diagnostic(const SourceView& view, const syntax::TokenStream& ts,
                                          const WrittenError& error, std::string_view origin);

}  // namespace vornix::tool
