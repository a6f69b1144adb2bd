#include "syntax/literal.h"

#include <cstddef>

#include "syntax/utf8.h"
#include "syntax/vec.h"

namespace syntax {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Identifier characters of a suffix; bytes of multi-byte UTF-8 sequences count as letters, as
// the compiler's lexer accepts any XID character there.
bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool is_ident_continue(char c) {
  return is_ident_start(c) || is_digit(c);
}

// A suffix is empty or one identifier filling the rest of the text.
bool is_suffix(TextView s) {
  if (s.empty()) return true;
  if (!is_ident_start(s[0])) return false;
  for (char c : s) {
    if (!is_ident_continue(c)) return false;
  }
  return true;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Where a quoted body that starts after the opening quote at `pos` ends: the index of the
// closing `quote`, skipping backslash escapes; npos when unterminated.
size_t find_closing_quote(TextView text, size_t pos, char quote) {
  while (pos < text.size()) {
    if (text[pos] == '\\') {
      pos += 2;
    } else if (text[pos] == quote) {
      return pos;
    } else {
      ++pos;
    }
  }
  return TextView::npos;
}

// A raw body `#*"..."#*` starting at `pos` (at the first `#` or the quote). Returns the content
// and the rest after the closing hashes, or nothing when malformed.
struct RawParts {
  TextView content;
  TextView rest;
};
Opt<RawParts> split_raw(TextView text, size_t pos) {
  size_t hashes = 0;
  while (pos < text.size() && text[pos] == '#') {
    ++hashes;
    ++pos;
  }
  if (pos >= text.size() || text[pos] != '"') return none;
  size_t body = pos + 1;
  for (size_t i = body; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    size_t k = 0;
    while (k < hashes && i + 1 + k < text.size() && text[i + 1 + k] == '#') ++k;
    if (k == hashes) return RawParts{text.substr(body, i - body), text.substr(i + 1 + hashes)};
  }
  return none;
}

// `quote` body `quote` suffix, starting at the opening quote at `pos`.
bool is_quoted(TextView text, size_t pos, char quote) {
  if (pos >= text.size() || text[pos] != quote) return false;
  size_t close = find_closing_quote(text, pos + 1, quote);
  return close != TextView::npos && is_suffix(text.substr(close + 1));
}

bool is_raw(TextView text, size_t pos) {
  auto parts = split_raw(text, pos);
  return parts && is_suffix(parts->rest);
}

// The shape of a number literal, as the compiler's lexer reads it.
struct NumberShape {
  bool valid = false;
  bool is_float = false;
  unsigned base = 10;
  TextView digits;  // with underscores; for floats the whole mantissa and exponent
  TextView suffix;
};

NumberShape read_number(TextView text) {
  NumberShape out;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;  // literals made from negative values
  if (i >= text.size() || !is_digit(text[i])) return out;
  if (text[i] == '0' && i + 1 < text.size() &&
      (text[i + 1] == 'x' || text[i + 1] == 'o' || text[i + 1] == 'b')) {
    out.base = text[i + 1] == 'x' ? 16 : text[i + 1] == 'o' ? 8 : 2;
    size_t start = i + 2;
    size_t j = start;
    bool any = false;
    while (j < text.size()) {
      char c = text[j];
      if (c == '_') {
        ++j;
        continue;
      }
      int v = digit_value(c);
      // Decimal digits beyond the base are lexed as digits (and make the literal invalid);
      // letters other than hex digits begin the suffix.
      if (out.base == 16 ? v >= 16 : !is_digit(c)) break;
      if (static_cast<unsigned>(v) >= out.base) return out;
      any = true;
      ++j;
    }
    if (!any) return out;
    out.digits = text.substr(start, j - start);
    out.suffix = text.substr(j);
    out.valid = is_suffix(out.suffix);
    return out;
  }
  size_t start = i;
  size_t j = i;
  while (j < text.size() && (is_digit(text[j]) || text[j] == '_')) ++j;
  if (j < text.size() && text[j] == '.') {
    // `1.` and `1.5`; a dot followed by a letter or another dot never reaches a literal.
    out.is_float = true;
    ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && (is_digit(text[j]) || text[j] == '_')) ++j;
    } else if (j < text.size()) {
      return out;
    }
  }
  if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
    size_t k = j + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    bool any = false;
    while (k < text.size() && (is_digit(text[k]) || text[k] == '_')) {
      any = any || is_digit(text[k]);
      ++k;
    }
    if (!any) return out;  // an exponent without digits
    out.is_float = true;
    j = k;
  }
  out.digits = text.substr(start, j - start);
  out.suffix = text.substr(j);
  if (!out.is_float && (out.suffix == "f32" || out.suffix == "f64")) out.is_float = true;
  out.valid = is_suffix(out.suffix);
  return out;
}

bool is_escape_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The content of a plain string literal with its escapes processed.
Opt<Text> unescape(TextView s) {
  Text out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\r') {
      // Only as part of a line break, which reads as "\n".
      if (i + 1 >= s.size() || s[i + 1] != '\n') return none;
      out += '\n';
      i += 2;
      continue;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return none;
    char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case '0':
        out += '\0';
        break;
      case '\'':
        out += '\'';
        break;
      case '"':
        out += '"';
        break;
      case 'x': {
        if (i + 2 > s.size()) return none;
        int hi = digit_value(s[i]);
        int lo = digit_value(s[i + 1]);
        if (hi > 7 || lo > 15) return none;  // a string holds ASCII escapes only
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      case 'u': {
        if (i >= s.size() || s[i] != '{') return none;
        ++i;
        uint32_t cp = 0;
        int count = 0;
        while (i < s.size() && s[i] != '}') {
          if (s[i] != '_') {
            int v = digit_value(s[i]);
            if (v > 15 || ++count > 6) return none;
            cp = cp * 16 + static_cast<uint32_t>(v);
          } else if (count == 0) {
            return none;
          }
          ++i;
        }
        if (i >= s.size() || count == 0) return none;
        ++i;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return none;
        append_utf8(out, cp);
        break;
      }
      case '\n':
        while (i < s.size() && is_escape_whitespace(s[i])) ++i;
        break;
      case '\r':
        if (i >= s.size() || s[i] != '\n') return none;
        while (i < s.size() && is_escape_whitespace(s[i])) ++i;
        break;
      default:
        return none;
    }
  }
  return out;
}

// Little-endian 32-bit limbs of an arbitrary-size unsigned value.
using Limbs = Vec<uint32_t>;

constexpr size_t kMaxConvertedBits = 65536;

// Divides in place, returns the remainder.
uint32_t div_rem(Limbs& n, uint32_t div) {
  uint64_t rem = 0;
  for (size_t i = n.size(); i-- > 0;) {
    uint64_t cur = (rem << 32) | n[i];
    n[i] = static_cast<uint32_t>(cur / div);
    rem = cur % div;
  }
  while (!n.empty() && n.back() == 0) n.pop_back();
  return static_cast<uint32_t>(rem);
}

Text to_decimal(Limbs n) {
  while (!n.empty() && n.back() == 0) n.pop_back();
  if (n.empty()) return "0";
  Vec<uint32_t> chunks;  // base 10^9, least significant first
  while (!n.empty()) chunks.push_back(div_rem(n, 1000000000));
  Text out;
  out.append_decimal(chunks.back());
  for (size_t i = chunks.size() - 1; i-- > 0;) {
    const Decimal part(chunks[i]);
    const TextView digits = part;
    for (size_t pad = digits.size(); pad < 9; ++pad) out.push_back('0');
    out += digits;
  }
  return out;
}

}  // namespace

LitKind classify_literal(TextView text) {
  if (text.empty()) return LitKind::Verbatim;
  switch (text[0]) {
    case '"':
      return is_quoted(text, 0, '"') ? LitKind::Str : LitKind::Verbatim;
    case '\'':
      return is_quoted(text, 0, '\'') ? LitKind::Char : LitKind::Verbatim;
    case 'r':
      return is_raw(text, 1) ? LitKind::Str : LitKind::Verbatim;
    case 'b':
      if (is_quoted(text, 1, '"')) return LitKind::ByteStr;
      if (is_quoted(text, 1, '\'')) return LitKind::Byte;
      if (text.size() > 1 && text[1] == 'r' && is_raw(text, 2)) return LitKind::ByteStr;
      return LitKind::Verbatim;
    case 'c':
      if (is_quoted(text, 1, '"')) return LitKind::CStr;
      if (text.size() > 1 && text[1] == 'r' && is_raw(text, 2)) return LitKind::CStr;
      return LitKind::Verbatim;
    default: {
      NumberShape n = read_number(text);
      if (!n.valid) return LitKind::Verbatim;
      return n.is_float ? LitKind::Float : LitKind::Int;
    }
  }
}

Opt<Text> string_literal_value(TextView text) {
  if (classify_literal(text) != LitKind::Str) return none;
  if (text[0] == 'r') return Text(split_raw(text, 1)->content);
  size_t close = find_closing_quote(text, 1, '"');
  return unescape(text.substr(1, close - 1));
}

Opt<Text> integer_literal_digits(TextView text) {
  NumberShape n = read_number(text);
  if (!n.valid || n.is_float) return none;
  Text out = text[0] == '-' ? "-" : "";
  if (n.base == 10) {
    Text digits;
    for (char c : n.digits) {
      if (c == '_' || (c == '0' && digits.empty())) continue;
      digits += c;
    }
    out += digits.empty() ? "0" : digits;
    return out;
  }
  // Bases 2, 8 and 16 are read by shifting bits into limbs, in linear time. The conversion to
  // decimal is quadratic in the width, so it is refused past a width far above the 128 bits
  // that the compiler accepts in an integer literal.
  const unsigned bits_per_digit = n.base == 16 ? 4 : n.base == 8 ? 3 : 1;
  TextView digits = n.digits;
  size_t first = 0;
  while (first < digits.size() && (digits[first] == '0' || digits[first] == '_')) ++first;
  size_t significant = 0;
  for (size_t i = first; i < digits.size(); ++i) significant += digits[i] != '_';
  if (significant * bits_per_digit > kMaxConvertedBits) return none;
  Limbs value((significant * bits_per_digit + 31) / 32, 0);
  size_t bit = 0;
  for (size_t i = digits.size(); i-- > first;) {
    if (digits[i] == '_') continue;
    uint64_t v = static_cast<uint64_t>(digit_value(digits[i])) << (bit % 32);
    value[bit / 32] |= static_cast<uint32_t>(v);
    if ((v >> 32) != 0) value[bit / 32 + 1] |= static_cast<uint32_t>(v >> 32);
    bit += bits_per_digit;
  }
  out += to_decimal(std::move(value));
  return out;
}

ParsedInt parse_usize_digits(TextView digits) {
  ParsedInt out;
  if (digits.empty()) {
    out.error = "cannot parse integer from empty string";
    return out;
  }
  size_t i = digits[0] == '+' ? 1 : 0;
  if (i == digits.size()) {
    out.error = "invalid digit found in string";
    return out;
  }
  // Digit by digit like the standard conversion, so the first problem found is the one named.
  uint64_t value = 0;
  for (; i < digits.size(); ++i) {
    if (!is_digit(digits[i])) {
      out.error = "invalid digit found in string";
      return out;
    }
    uint64_t d = static_cast<uint64_t>(digits[i] - '0');
    if (value > (UINT64_MAX - d) / 10) {
      out.error = kIntegerTooLarge;
      return out;
    }
    value = value * 10 + d;
  }
  out.value = value;
  return out;
}

}  // namespace syntax
