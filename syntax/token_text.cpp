#include <cstdio>

#include "syntax/token_stream.h"

// String literals quoted for the compiler. It does not run per token of an expansion, so it
// lives apart from the stream's own code, which is compiled for speed.

namespace syntax {

// Rust escapes (`\0`, `\u{7f}`), not JSON's (`\u0000`): tools/json.cpp cannot share this.
Text quote_string_literal(TextView value) {
  Text out;
  out.reserve(value.size() + 2);
  out += '"';
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (u < 0x20 || u == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", u);
          out += buf;
        } else {
          out += c;  // UTF-8 sequences stand for themselves inside a string literal
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace syntax
