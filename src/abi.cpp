/*
 * Implements the C boundary. Each entry point that produces a result runs its body inside guarded,
 * which empties `out` first and turns exceptions into a status. The body decodes the input with
 * read, obtains tokens, serialises them with write_output and lets hand_over copy the bytes into
 * malloc memory that the caller then owns. Messages travel in the same buffer as output, so the
 * status alone says how to read it.
 */
#include "src/abi.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "src/lib.h"
#include "src/wire.h"
#include "syntax/text_view.h"
#include "syntax/vec.h"

namespace vornix {
namespace {

int32_t hand_over(VornixBuffer* out, int32_t status, syntax::Slice<const uint8_t> bytes) noexcept {
  // malloc(0) may give null, which would read as "no message".
  auto* data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  // Replaces even a success status; `out` keeps the empty buffer that guarded put there.
  if (data == nullptr) return VORNIX_STATUS_INTERNAL;
  // memcpy must not be given a null pointer, even for zero bytes, and an empty slice may hold one.
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  out->data = data;
  out->len = bytes.size();
  return status;
}

int32_t hand_over(VornixBuffer* out, int32_t status, syntax::TextView text) noexcept {
  return hand_over(out, status, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Runs `body`, which returns a status and fills `out`, keeping every exception on this side.
template <class Body>
int32_t guarded(VornixBuffer* out, Body body) noexcept {
  // Without a buffer there is nowhere to put a message, so the status has to do.
  if (out == nullptr) return VORNIX_STATUS_INTERNAL;
  *out = {nullptr, 0};
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // hand_over overwrites `out` without releasing it, so anything the body stored there has to go
    // first.
    vornix_macros_free(out);
    return hand_over(out, VORNIX_STATUS_INTERNAL, "out of memory");
  } catch (...) {
    vornix_macros_free(out);
    return hand_over(out, VORNIX_STATUS_INTERNAL, "unexpected exception");
  }
}

[[nodiscard]] wire::DecodedInput read(const uint8_t* input, size_t input_len, size_t most_streams) {
  if (input == nullptr) {
    wire::DecodedInput none;
    // Null with length 0 counts as input without records and leaves `error` unset; null with any
    // other length is refused before it is read.
    if (input_len != 0) none.error = "null input";
    return none;
  }
  return wire::read_input({input, input_len}, most_streams);
}

}  // namespace
}  // namespace vornix

using vornix::guarded;
using vornix::hand_over;

extern "C" int32_t vornix_macros_expand(uint32_t macro_index, const uint8_t* input,
                                        size_t input_len, VornixBuffer* out) noexcept {
  return guarded(out, [&] {
    // The macro says how many streams it takes: more are refused before they take memory.
    size_t streams = vornix::input_streams(macro_index);
    if (streams == 0) return hand_over(out, VORNIX_STATUS_INTERNAL, "unknown macro");
    vornix::wire::DecodedInput decoded = vornix::read(input, input_len, streams);
    // Tested ahead of ok() so that surplus streams get their own message instead of the
    // malformed-input one.
    if (decoded.too_many_streams) {
      return hand_over(out, VORNIX_STATUS_INTERNAL, "wrong number of input streams");
    }
    if (!decoded.ok())
      return hand_over(out, VORNIX_STATUS_INTERNAL,
                       syntax::concat({"malformed input: ", decoded.error}));
    vornix::Expansion result = vornix::expand(macro_index, decoded.streams);
    if (result.stop) {
      return hand_over(out, result.internal ? VORNIX_STATUS_INTERNAL : VORNIX_STATUS_STOP,
                       *result.stop);
    }
    syntax::Vec<uint8_t> bytes;
    // The input's trees go along so that tokens which came from them can be passed back by handle;
    // `decoded` therefore has to live until this call is done.
    vornix::wire::write_output(result.tokens, &decoded.trees, bytes);
    return hand_over(out, VORNIX_STATUS_OUTPUT, bytes);
  });
}

extern "C" int32_t vornix_macros_roundtrip(const uint8_t* input, size_t input_len,
                                           VornixBuffer* out) noexcept {
  return guarded(out, [&] {
    // No macro is involved here, so the number of streams is not capped.
    vornix::wire::DecodedInput decoded = vornix::read(input, input_len, SIZE_MAX);
    if (!decoded.ok())
      return hand_over(out, VORNIX_STATUS_INTERNAL,
                       syntax::concat({"malformed input: ", decoded.error}));
    syntax::Vec<uint8_t> bytes;
    for (syntax::TokenStream& ts : decoded.streams) {
      // Cuts the tokens' ties to the input trees, so that they are written out in full; the null
      // below matches this, as there is no tree table to refer to.
      ts.clear_origins();
      vornix::wire::write_output(ts, nullptr, bytes);
    }
    return hand_over(out, VORNIX_STATUS_OUTPUT, bytes);
  });
}

extern "C" void vornix_macros_free(VornixBuffer* buffer) noexcept {
  if (buffer == nullptr) return;
  std::free(buffer->data);
  // With the pointer cleared, a second call on the same buffer frees nothing.
  buffer->data = nullptr;
  buffer->len = 0;
}
