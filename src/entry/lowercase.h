#pragma once

#include "syntax/text.h"
#include "syntax/text_view.h"

namespace vornix::entry {

// The full Unicode lower-case mapping of UTF-8 text, as the compiler's `str::to_lowercase`
// gives it: "İ" becomes two code points, and a capital sigma that ends a word becomes "ς".
// Bytes that are not valid UTF-8 are kept as they are.
[[nodiscard]] syntax::Text to_lower(syntax::TextView text);

}  // namespace vornix::entry
