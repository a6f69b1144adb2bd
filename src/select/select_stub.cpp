// Placeholder until the pattern parser lands.
#include "src/select/select.h"

namespace vornix::select {
syntax::TokenStream clean_pattern_macro(syntax::TokenStream input) {
  return input;
}
}  // namespace vornix::select
