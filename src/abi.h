#pragma once

// The C entry points that the Rust bridge calls. Token streams cross in the byte format of
// src/wire.h; no C++ exception ever leaves these functions.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VORNIX_NOEXCEPT noexcept
extern "C" {
#else
#define VORNIX_NOEXCEPT
#endif

// Bytes allocated by the core with malloc; released only by vornix_macros_free.
typedef struct VornixBuffer {
  uint8_t* data;
  size_t len;
} VornixBuffer;

enum {
  // `out` holds the output stream.
  VORNIX_STATUS_OUTPUT = 0,
  // `out` holds a UTF-8 message with which the invocation is to fail (the bridge panics with
  // exactly this text).
  VORNIX_STATUS_STOP = 1,
  // `out` holds a UTF-8 description of a fault of the bridge or the core (malformed input,
  // exhausted memory); it may be empty when even the message could not be allocated.
  VORNIX_STATUS_INTERNAL = 2,
};

// Runs macro `macro_index` of the table (src/lib.h) on the input streams in `input`. Always
// sets `*out`, which the caller must pass to vornix_macros_free.
int32_t vornix_macros_expand(uint32_t macro_index, const uint8_t* input, size_t input_len,
                             VornixBuffer* out) VORNIX_NOEXCEPT;

// For tests of the format only: reads the input streams and writes each back as an output
// stream (one after the other, each ended by End) with every token rebuilt rather than passed
// back by handle. Statuses as for vornix_macros_expand, without STOP.
int32_t vornix_macros_roundtrip(const uint8_t* input, size_t input_len,
                                VornixBuffer* out) VORNIX_NOEXCEPT;

// Releases `buffer`'s bytes and empties it; an empty buffer is left as it is.
void vornix_macros_free(VornixBuffer* buffer) VORNIX_NOEXCEPT;

#ifdef __cplusplus
}
#endif
