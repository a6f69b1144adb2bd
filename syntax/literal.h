#pragma once

// Literal tokens by kind, and their values.

#include <cstdint>

#include "syntax/opt.h"
#include "syntax/text.h"
#include "syntax/text_view.h"

namespace syntax {

enum class LitKind : uint8_t {
  Str,       // "..." and r#"..."#
  ByteStr,   // b"..." br"..."
  CStr,      // c"..." cr"..."
  Byte,      // b'x'
  Char,      // 'x'
  Int,       // 1, 0x1f, 1_000u8
  Float,     // 1.0, 1e3, 2f32
  Bool,      // the identifiers true and false
  Verbatim,  // a literal token of no known form (e.g. made by another macro)
};

// The kind of a literal token's text (never Bool: that is for the caller who sees `true`).
[[nodiscard]] LitKind classify_literal(TextView text);

// The value of a string literal (plain or raw) after escape processing; nullopt for any other
// text or an invalid escape.
[[nodiscard]] Opt<Text> string_literal_value(TextView text);

// The decimal digits of an integer literal's value (any base, underscores and suffix dropped),
// without leading zeros ("0" for zero); nullopt when the text is not an integer literal, and for
// a binary, octal or hexadecimal literal wider than 65,536 bits, whose conversion would cost
// time out of proportion to its length (the compiler accepts no integer above 128 bits).
[[nodiscard]] Opt<Text> integer_literal_digits(TextView text);

// Decimal digits to an unsigned 64-bit value (the size type); on overflow the message of the
// standard conversion: "number too large to fit in target type".
inline constexpr const char* kIntegerTooLarge = "number too large to fit in target type";
struct ParsedInt {
  uint64_t value = 0;
  const char* error = nullptr;
};
[[nodiscard]] ParsedInt parse_usize_digits(TextView digits);

}  // namespace syntax
