// Placeholder until the selection helpers land.
#include "src/select/select.h"
#include "syntax/macro_error.h"

namespace vornix::select {
Expansion declare_output_enum(syntax::TokenStream) {
  return Expansion::of(syntax::MacroError::at_span(syntax::Span::call_site(), "not yet implemented")
                           .compile_error_tokens());
}
syntax::TokenStream clean_pattern_macro(syntax::TokenStream input) {
  return input;
}
}  // namespace vornix::select
