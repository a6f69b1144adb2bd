#pragma once

// The printer's contract, as a check: printed text must lex back to the tokens it was printed
// from. Used by the tests and by maintainers' sweeps over real code.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/token_stream.h"
#include "tools/token_splice.h"

namespace vornix::tool {

// Nothing when `printed` lexes (with our lexer) to exactly the tokens of `range`; otherwise a
// description of the first difference. Compared are kinds, texts, delimiters, and the spacing of
// every punctuation token followed by another punctuation token (elsewhere the compiler does not
// tell joint from alone either). What the text cannot hold is compared as the text holds it:
// groups without delimiters are flattened (their content prints in place, as the compiler's own
// printer does); a negative literal reads as `-` and the literal; a joint `/` before `/` or `*`
// reads as alone, since printed glued it would start a comment; and so does punctuation before
// a lifetime, which the lexer never joins to the lifetime's `'`.
//
// `loose` names tokens of `ts` whose spacing is not compared: punctuation at the seam between a
// file's own text and an expansion in it, where the compiler parses the text and no macro sees
// the spacing. In increasing order.
[[nodiscard]] std::optional<std::string> print_mismatch(
    const syntax::TokenStream& ts, syntax::TokenRange range, std::string_view printed,
    std::span<const syntax::TokenIndex> loose = {});

// What file mode's text must lex to: `file` with each replacement in place, and the seams: the
// last token before each replacement and the last token of each, whose spacing the text of the
// file decides and no macro sees.
struct FileTokens {
  syntax::TokenStream tokens;
  std::vector<syntax::TokenIndex> seams;  // into `tokens`, in increasing order
};
[[nodiscard]] FileTokens file_tokens(const syntax::TokenStream& file,
                                     std::span<const TreeReplacement> replacements);

}  // namespace vornix::tool
