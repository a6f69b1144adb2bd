#include "src/entry/error_tokens.h"

namespace vornix::entry {

syntax::TokenStream token_stream_with_error(syntax::TokenStream tokens, syntax::MacroError error) {
  error.render_into(tokens);
  return tokens;
}

}  // namespace vornix::entry
