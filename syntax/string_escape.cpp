/*
 * Spells one byte of a double-quoted string, trying the shared letter escapes, then the byte
 * itself, then the numeric form that `code` selects.
 */
#include "syntax/string_escape.h"

namespace syntax {

namespace {

constexpr char kEscapeHexDigits[] = "0123456789abcdef";

// The letter escapes, which both kinds of string share.
constexpr struct {
  char byte;
  char text[3];
} kLetterEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}};

void put(EscapedByte& out, TextView text) {
  for (char c : text) out.bytes[out.size++] = c;
}

}  // namespace

EscapedByte escape_string_byte(unsigned char byte, CodeEscape code) {
  EscapedByte out{};
  // Must come before the printable test, since the quote and the backslash are above 0x20 and
  // would pass through unescaped.
  for (const auto& letter : kLetterEscapes) {
    if (byte == static_cast<unsigned char>(letter.byte)) {
      put(out, {letter.text, 2});
      return out;
    }
  }
  if (byte >= 0x20 && byte != 0x7f) {
    out.bytes[out.size++] = static_cast<char>(byte);
    return out;
  }
  const char high = kEscapeHexDigits[byte >> 4];
  const char low = kEscapeHexDigits[byte & 0xf];
  if (code == CodeEscape::FourHexDigits) {
    put(out, "\\u00");
    out.bytes[out.size++] = high;
    out.bytes[out.size++] = low;
    return out;
  }
  if (byte == 0) {
    put(out, "\\0");
    return out;
  }
  put(out, "\\u{");
  if (high != '0') out.bytes[out.size++] = high;
  out.bytes[out.size++] = low;
  out.bytes[out.size++] = '}';
  return out;
}

}  // namespace syntax
