#pragma once

// The escape of one byte inside a double-quoted string, for Rust's string literals and JSON's
// strings alike: both use the same letter escapes and differ only in how they spell the code of
// a control character.

#include <cstdint>

#include "syntax/text_view.h"

namespace syntax {

// How a control character without a letter escape (`\n`, `\t`) is spelled.
enum class CodeEscape : uint8_t {
  RustBraced,     // `\0`, else `\u{7f}`: Rust's string literals
  FourHexDigits,  // `\u0000`, `\u007f`: JSON's strings
};

struct EscapedByte {
  char bytes[6];  // the longest escape is `\u{1f}` or `\u001f`
  uint8_t size;

  [[nodiscard]] TextView text() const { return {bytes, size}; }
};

// The text that stands for `byte` inside a string: its escape, or the byte itself. A byte from
// 0x80 stands for itself; whether such bytes form UTF-8 is the caller's concern.
[[nodiscard]] EscapedByte escape_string_byte(unsigned char byte, CodeEscape code);

}  // namespace syntax
