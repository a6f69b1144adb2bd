#pragma once

// The texts of the wire format's errors. Only a malformed input reaches them, so they live
// apart from the reader, which is compiled for speed: at that level, turning numbers into text
// and joining strings costs the compiler more than the rest of a record's handling.

#include <cstddef>
#include <cstdint>

#include "syntax/text.h"
#include "syntax/text_view.h"

namespace vornix::wire {

// "<what> at byte <at>"
[[nodiscard]] syntax::Text error_at(syntax::TextView what, size_t at);
// "unknown record tag <tag> at byte <at>"
[[nodiscard]] syntax::Text unknown_tag_error(uint8_t tag, size_t at);
// "more than <most> streams at byte <at>"
[[nodiscard]] syntax::Text too_many_streams_error(size_t most, size_t at);

}  // namespace vornix::wire
