#include "syntax/string_escape.h"

namespace syntax {

namespace {

constexpr char kEscapeHexDigits[] = "0123456789abcdef";

void put_escape_text(EscapedByte& out, TextView text) {
  for (char c : text) out.bytes[out.size++] = c;
}

}  // namespace

EscapedByte escape_string_byte(unsigned char byte, CodeEscape code) {
  EscapedByte out{};
  switch (byte) {
    case '"':
      put_escape_text(out, "\\\"");
      return out;
    case '\\':
      put_escape_text(out, "\\\\");
      return out;
    case '\n':
      put_escape_text(out, "\\n");
      return out;
    case '\r':
      put_escape_text(out, "\\r");
      return out;
    case '\t':
      put_escape_text(out, "\\t");
      return out;
    default:
      break;
  }
  if (byte >= 0x20 && byte != 0x7f) {
    out.bytes[0] = static_cast<char>(byte);
    out.size = 1;
    return out;
  }
  const char high = kEscapeHexDigits[byte >> 4];
  const char low = kEscapeHexDigits[byte & 0xf];
  if (code == CodeEscape::FourHexDigits) {
    put_escape_text(out, "\\u00");
    put_escape_text(out, {&high, 1});
    put_escape_text(out, {&low, 1});
    return out;
  }
  if (byte == 0) {
    put_escape_text(out, "\\0");
    return out;
  }
  put_escape_text(out, "\\u{");
  if (high != '0') put_escape_text(out, {&high, 1});
  put_escape_text(out, {&low, 1});
  put_escape_text(out, "}");
  return out;
}

}  // namespace syntax
