/*
 * Builds the wire format's error texts; the tag and stream messages word only their own part and
 * let `error_at` append the byte offset.
 */
#include "src/wire_errors.h"

namespace vornix::wire {

using syntax::concat;
using syntax::Decimal;
using syntax::Text;

Text error_at(syntax::TextView what, size_t at) {
  return concat({what, " at byte ", Decimal(at)});
}

Text unknown_tag_error(uint8_t tag, size_t at) {
  return error_at(concat({"unknown record tag ", Decimal(tag)}), at);
}

Text too_many_streams_error(size_t most, size_t at) {
  return error_at(concat({"more than ", Decimal(most), " streams"}), at);
}

}  // namespace vornix::wire
