#pragma once

// UTF-8 reading and writing, as the lexer, the literal reader and the case mapping of names need
// it: one definition of a valid sequence (shortest form, no surrogates, at most U+10FFFF).

#include <cstddef>

#include "syntax/text.h"
#include "syntax/text_view.h"

namespace syntax {

// One code point read from UTF-8.
struct Utf8Char {
  char32_t code_point;
  size_t length;  // bytes read; 0 when the bytes start no valid sequence
};

// The code point whose encoding starts at byte `i` of `s` (`i < s.size()`).
[[nodiscard]] Utf8Char decode_utf8(TextView s, size_t i);

// Byte offset of the first byte that does not start a valid UTF-8 sequence, or npos.
[[nodiscard]] size_t invalid_utf8_at(TextView s);

// Appends the UTF-8 encoding of `c`, a code point at most U+10FFFF.
void append_utf8(Text& out, char32_t c);

}  // namespace syntax
