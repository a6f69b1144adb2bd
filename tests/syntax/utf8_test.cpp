/*
 * Checks UTF-8 decoding, encoding and validation against fixed byte strings. One table drives
 * decoding and, for the rows that decode, encoding back; a separate test checks which byte offset
 * is reported for bad input.
 */
#include "syntax/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace syntax {
namespace {

struct DecodeCase {
  std::string_view bytes;
  char32_t code_point;
  size_t length;  // 0: invalid
};

TEST(Utf8, DecodesShortestFormsAndRefusesTheRest) {
  // Valid rows sit on both sides of the limits: 0x7FF takes two bytes and 0x800 three, while
  // 0xD7FF and 0xE000 enclose the surrogates.
  const DecodeCase cases[] = {
      {"a", 'a', 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xC0\xAF", 0, 0},          // overlong `/`
      {"\xE0\x9F\xBF", 0, 0},      // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong U+FFFF
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      {"\xE2\x82", 0, 0},      // cut short by the end
      {"\xE2\x28\xA1", 0, 0},  // cut short by an ASCII byte
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const Utf8Char d = decode_utf8(c.bytes, 0);
    EXPECT_EQ(d.length, c.length);
    // Refused rows have no code point to compare; the others must encode back to the same bytes.
    if (c.length != 0) {
      EXPECT_EQ(static_cast<uint32_t>(d.code_point), static_cast<uint32_t>(c.code_point));
      Text back;
      append_utf8(back, d.code_point);
      EXPECT_EQ(back, c.bytes);
    }
  }
}

TEST(Utf8, FindsTheFirstInvalidByte) {
  EXPECT_EQ(invalid_utf8_at(""), std::string_view::npos);
  EXPECT_EQ(invalid_utf8_at("ab\xC3\xA9\xF0\x9F\x98\x80"), std::string_view::npos);
  // Offsets count bytes, not characters: `ab` takes 0 and 1, the two-byte character 2 and 3, so
  // the cut-short one starts at 4.
  EXPECT_EQ(invalid_utf8_at("ab\xC3\xA9\xC3"), 4u);
  EXPECT_EQ(invalid_utf8_at("\xC3\xA9x\xED\xA0\x80"), 3u);
}

}  // namespace
}  // namespace syntax
