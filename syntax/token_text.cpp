#include "syntax/string_escape.h"
#include "syntax/token_stream.h"

// String literals quoted for the compiler. It does not run per token of an expansion, so it
// lives apart from the stream's own code, which is compiled for speed.

namespace syntax {

Text quote_string_literal(TextView value) {
  Text out;
  out.reserve(value.size() + 2);
  out += '"';
  // UTF-8 sequences stand for themselves inside a string literal.
  for (char c : value) {
    out += escape_string_byte(static_cast<unsigned char>(c), CodeEscape::RustBraced).text();
  }
  out += '"';
  return out;
}

}  // namespace syntax
