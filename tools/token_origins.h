#pragma once

// Telling the tokens a macro was given from the tokens it wrote. The tool stamps every token of
// its input as a copy of itself; the core keeps the origin of every token it copies unchanged,
// and after each expansion the tool stamps the tokens that still have none as written by that
// expansion. Copies of copies keep their stamps, so in the final text every token says whether
// it was in the file or which expansion wrote it.

#include <cstdint>
#include <optional>

#include "syntax/token_stream.h"

namespace vornix::tool {

void stamp_as_input(syntax::TokenStream& ts);
void stamp_as_written_by(syntax::TokenStream& ts, uint32_t expansion);

// The expansion that wrote token `i`, or nullopt for a token of the input.
[[nodiscard]] std::optional<uint32_t> written_by(const syntax::TokenStream& ts,
                                                 syntax::TokenIndex i);

}  // namespace vornix::tool
