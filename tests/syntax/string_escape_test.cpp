/*
 * Checks how single bytes are escaped inside string literals, in the Rust style and in the
 * four-digit style, and that a quoted literal reads back as the value it was made from. The first
 * test compares single escapes with a table; the second sends whole strings through
 * `quote_string_literal` and then `string_literal_value`.
 */
#include "syntax/string_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "syntax/literal.h"
#include "syntax/token_stream.h"

namespace syntax {
namespace {

struct EscapeCase {
  unsigned char byte;
  std::string_view rust;
  std::string_view json;
};

TEST(StringEscape, LetterEscapesAreSharedAndCodesDiffer) {
  const EscapeCase cases[] = {
      {'"', "\\\"", "\\\""},
      {'\\', "\\\\", "\\\\"},
      {'\n', "\\n", "\\n"},
      {'\r', "\\r", "\\r"},
      {'\t', "\\t", "\\t"},
      {0x00, "\\0", "\\u0000"},
      {0x01, "\\u{1}", "\\u0001"},
      {0x0b, "\\u{b}", "\\u000b"},  // lower-case digits
      {0x10, "\\u{10}", "\\u0010"},
      {0x1f, "\\u{1f}", "\\u001f"},
      {0x7f, "\\u{7f}", "\\u007f"},
      {' ', " ", " "},
      {'\'', "'", "'"},
      {'~', "~", "~"},
      {0x80, "\x80", "\x80"},  // part of a UTF-8 sequence, or not: the caller decides
      {0xff, "\xff", "\xff"},
  };
  for (const EscapeCase& c : cases) {
    // The cast makes the trace show a number, since many of these bytes don't print.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(escape_string_byte(c.byte, CodeEscape::RustBraced).text(), c.rust);
    EXPECT_EQ(escape_string_byte(c.byte, CodeEscape::FourHexDigits).text(), c.json);
  }
}

// Whatever the value, the literal written for it reads back as that value.
TEST(StringEscape, QuotedLiteralsReadBackAsTheirValue) {
  std::string every_ascii_byte;
  for (int byte = 0; byte < 0x80; ++byte) every_ascii_byte += static_cast<char>(byte);
  const std::string values[] = {"", every_ascii_byte, "\"\\\"", "caf\xc3\xa9 \xf0\x9f\xa6\x80"};
  for (const std::string& value : values) {
    const std::string literal = quote_string_literal(value);
    Opt<Text> read = string_literal_value(literal);
    ASSERT_TRUE(read) << literal;
    EXPECT_EQ(*read, value) << literal;
  }
}

}  // namespace
}  // namespace syntax
