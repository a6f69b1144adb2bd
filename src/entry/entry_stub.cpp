// Placeholder until the front ends land.
#include "src/entry/entry.h"
#include "syntax/macro_error.h"

namespace vornix::entry {
// Both stubs drop their input and return only a compile error at the call site, so the annotated
// function is missing from what they produce.
syntax::TokenStream main(syntax::TokenStream, syntax::TokenStream, bool) {
  return syntax::MacroError::at_span(syntax::Span::call_site(), "not yet implemented")
      .compile_error_tokens();
}
syntax::TokenStream test(syntax::TokenStream, syntax::TokenStream, bool) {
  return syntax::MacroError::at_span(syntax::Span::call_site(), "not yet implemented")
      .compile_error_tokens();
}
}  // namespace vornix::entry
