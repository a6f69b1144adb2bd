/*
 * Places the error's tokens after the given output, so both reach the compiler.
 */
#include "src/entry/error_tokens.h"

#include <utility>

namespace vornix::entry {

syntax::TokenStream token_stream_with_error(syntax::TokenStream tokens, syntax::MacroError error) {
  tokens.append(std::move(error).compile_error_tokens());
  return tokens;
}

}  // namespace vornix::entry
