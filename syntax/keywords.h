#pragma once

// Which identifiers are keywords: a header of its own, so that the per-token code, where these
// are compiled, does not parse the parsers' headers for two declarations.

#include "syntax/text_view.h"

namespace syntax {

// A strict or reserved keyword (`fn`, `match`, `self`, `_`...); a raw identifier is none.
[[nodiscard]] bool is_keyword(TextView word);
// The keywords that are path segments: `crate`, `self`, `Self`, `super`.
[[nodiscard]] bool is_path_keyword(TextView word);

}  // namespace syntax
