/*
 * Words errors as text, with error_at appending the byte position for both other builders.
 */
#include "src/wire_errors.h"

namespace vornix::wire {

std::string error_at(std::string_view what, size_t at) {
  return std::string(what) + " at byte " + std::to_string(at);
}

std::string unknown_tag_error(uint8_t tag, size_t at) {
  // std::to_string takes the byte as an integer, so tag 9 prints as a digit.
  return error_at("unknown record tag " + std::to_string(tag), at);
}

std::string too_many_streams_error(size_t most, size_t at) {
  return error_at("more than " + std::to_string(most) + " streams", at);
}

}  // namespace vornix::wire
