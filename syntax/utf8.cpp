/*
 * Converts between UTF-8 bytes and code points. The validity scan steps over ASCII bytes itself
 * and hands the rest to the decoder, whose zero length marks a bad sequence; the encoder does no
 * checking of its own.
 */
#include "syntax/utf8.h"

namespace syntax {

Utf8Char decode_utf8(TextView s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1};
  // A lead byte of 0x80 to 0xBF is a continuation byte and gets length 0. The size test must come
  // before the loop, which reads up to `length - 1` further bytes.
  const size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (length == 0 || b0 > 0xF4 || i + length > s.size()) return {0, 0};
  // The mask keeps the payload bits of the lead byte: E2 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t c = b0 & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // The smallest code point that needs each length: a longer form of a smaller one is invalid.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0 with length 2, below the minimum 0x80, so it is rejected.
  if (c < kMin[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, length};
}

size_t invalid_utf8_at(TextView s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = decode_utf8(s, i).length;
    if (length == 0) return i;
    i += length;
  }
  return TextView::npos;
}

void append_utf8(Text& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace syntax
