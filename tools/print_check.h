#pragma once

// The printer's contract, as a check: printed text must lex back to the tokens it was printed
// from. Used by the tests and by maintainers' sweeps over real code.

#include <optional>
#include <string>
#include <string_view>

#include "syntax/token_stream.h"

namespace vornix::tool {

// Nothing when `printed` lexes (with our lexer) to exactly the tokens of `range`; otherwise a
// description of the first difference. Compared are kinds, texts, delimiters, and the spacing of
// every punctuation token followed by another punctuation token (elsewhere the compiler does not
// tell joint from alone either). What the text cannot hold is compared as the text holds it:
// groups without delimiters are flattened (their content prints in place, as the compiler's own
// printer does); a negative literal reads as `-` and the literal; a joint `/` before `/` or `*`
// reads as alone, since printed glued it would start a comment; and so does punctuation before
// a lifetime, which the lexer never joins to the lifetime's `'`.
[[nodiscard]] std::optional<std::string> print_mismatch(const syntax::TokenStream& ts,
                                                        syntax::TokenRange range,
                                                        std::string_view printed);

}  // namespace vornix::tool
