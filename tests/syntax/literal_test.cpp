/*
 * Pins down how the text of one literal token is classified and decoded. The tables feed
 * spelled-out literals to classify_literal, string_literal_value, integer_literal_digits and
 * parse_usize_digits and compare the kind, value, digits or error that comes back. The last two
 * functions form a chain: the first turns an integer in a supported base into plain decimal text,
 * the second turns such text into a 64-bit value or an error message. The tests share no state, so
 * their order does not matter.
 */
#include "syntax/literal.h"

#include <gtest/gtest.h>

#include <string>

namespace syntax {
namespace {

// The base decides what a letter means: 0x1e3 and 0x1f32 are Int because e and f are hex digits
// there, while 1e3 and 1f32 are Float through an exponent and a suffix. Text that fits no form, or
// fits one only in part such as 1e+ or 0b102, is Verbatim rather than an error.
TEST(Literal, ClassifiesEveryKind) {
  struct Case {
    const char* text;
    LitKind kind;
  };
  const Case cases[] = {
      {R"("abc")", LitKind::Str},
      {R"("")", LitKind::Str},
      {R"("a\"b")", LitKind::Str},
      {R"("abc"suffix)", LitKind::Str},
      {R"(r"abc")", LitKind::Str},
      {R"(r#"a"b"#)", LitKind::Str},
      {R"(r##"a"#b"##)", LitKind::Str},
      {R"(b"abc")", LitKind::ByteStr},
      {R"(br"abc")", LitKind::ByteStr},
      {R"(br#"a"b"#)", LitKind::ByteStr},
      {R"(c"abc")", LitKind::CStr},
      {R"(cr#"abc"#)", LitKind::CStr},
      {R"(b'x')", LitKind::Byte},
      {R"(b'\'')", LitKind::Byte},
      {R"('x')", LitKind::Char},
      {R"('\u{1F600}')", LitKind::Char},
      {R"('\\')", LitKind::Char},
      {"0", LitKind::Int},
      {"1_000", LitKind::Int},
      {"1u8", LitKind::Int},
      {"1_usize", LitKind::Int},
      {"0x1f", LitKind::Int},
      {"0x1e3", LitKind::Int},
      {"0x1f32", LitKind::Int},
      {"0o777", LitKind::Int},
      {"0b1010_1010u8", LitKind::Int},
      {"-1", LitKind::Int},
      {"1.0", LitKind::Float},
      {"1.", LitKind::Float},
      {"1e3", LitKind::Float},
      {"1E+3", LitKind::Float},
      {"2.5e-10", LitKind::Float},
      {"1e_3", LitKind::Float},
      {"1f32", LitKind::Float},
      {"1_f64", LitKind::Float},
      {"1.5f32", LitKind::Float},
      {"-2.5", LitKind::Float},
      // No known form.
      {"", LitKind::Verbatim},
      {"abc", LitKind::Verbatim},
      {R"("unterminated)", LitKind::Verbatim},
      {R"("a" b)", LitKind::Verbatim},
      {R"(r#"a")", LitKind::Verbatim},
      {"0b102", LitKind::Verbatim},
      {"0x", LitKind::Verbatim},
      {"1e", LitKind::Verbatim},
      {"1e+", LitKind::Verbatim},
      {"1.x", LitKind::Verbatim},
      {"(/*ERROR*/)", LitKind::Verbatim},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classify_literal(c.text), c.kind) << c.text;
  }
}

TEST(Literal, StringValues) {
  struct Case {
    const char* text;
    // Holds a std::string because one row has a NUL inside: all 7 bytes must be compared, and a C
    // string would end after "nul".
    std::string value;
  };
  const Case cases[] = {
      {R"("abc")", "abc"},
      {R"("")", ""},
      {R"("a\nb\rc\td")", "a\nb\rc\td"},
      {R"("\\ \' \"")", "\\ ' \""},
      {R"("nul\0end")", std::string("nul\0end", 7)},
      {R"("\x41\x7f")", "A\x7f"},
      {R"("\u{41}\u{e9}\u{20AC}\u{1F600}")", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {R"("\u{1_F600}")", "\xF0\x9F\x98\x80"},
      {"\"one \\\n     two\"", "one two"},
      {"\"one \\\r\n\t two\"", "one two"},
      {"\"line\r\nbreak\"", "line\nbreak"},
      {"\"raw\nline\"", "raw\nline"},
      {R"("caf\u{e9}"suffix)", "caf\xC3\xA9"},
      {R"(r"a\nb")", "a\\nb"},
      {R"(r#"say "hi""#)", "say \"hi\""},
      {R"(r##"a"#b"##)", "a\"#b"},
      {"r\"crlf\r\n\"", "crlf\r\n"},
      {"\"h\xC3\xA9\"", "h\xC3\xA9"},
  };
  for (const Case& c : cases) {
    auto value = string_literal_value(c.text);
    // Stops the test before the dereference below when no value came back.
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

// The bad escapes sit just outside what is allowed: \x80 is above the ASCII range, D800 is a
// surrogate, 110000 is one past the last code point, and 1234567 has seven digits where six are
// the most.
TEST(Literal, StringValueRejectsOtherKindsAndBadEscapes) {
  const char* cases[] = {
      R"(b"abc")",
      R"(c"abc")",
      R"('a')",
      "1",
      "true",
      R"("\q")",
      R"("\x80")",
      R"("\x4")",
      R"("\u{}")",
      R"("\u{_1}")",
      R"("\u41")",
      R"("\u{D800}")",
      R"("\u{110000}")",
      R"("\u{1234567}")",
      R"("\u{41")",
      "\"bare\rcr\"",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(string_literal_value(text).has_value()) << text;
  }
}

// The result is canonical decimal: prefix, underscores, suffix and leading zeros go, a minus sign
// stays. For example 0x1e3 is 1*256 + 14*16 + 3 = 483. Rows past 64 bits show that the digits are
// not limited by a machine integer.
TEST(Literal, IntegerDigitsInEveryBase) {
  struct Case {
    const char* text;
    const char* digits;
  };
  const Case cases[] = {
      {"0", "0"},
      {"000", "0"},
      {"007", "7"},
      {"1_000_000", "1000000"},
      {"4u8", "4"},
      {"10_usize", "10"},
      {"0x10", "16"},
      {"0xFF_FF", "65535"},
      {"0x1e3", "483"},
      {"0xffu8", "255"},
      {"0o777", "511"},
      {"0b1010", "10"},
      {"0b_1111_0000", "240"},
      {"0x0", "0"},
      {"-1", "-1"},
      {"0xffffffffffffffff", "18446744073709551615"},
      {"0x10000000000000000", "18446744073709551616"},
      {"0xffffffffffffffffffffffffffffffff", "340282366920938463463374607431768211455"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
  };
  for (const Case& c : cases) {
    auto digits = integer_literal_digits(c.text);
    ASSERT_TRUE(digits.has_value()) << c.text;
    EXPECT_EQ(*digits, c.digits) << c.text;
  }
  // None of these is an integer literal, so there is no value at all, not a "0" or an empty
  // string.
  for (const char* text : {"1.0", "1e3", "1f32", R"("1")", "x", "0b2", ""}) {
    EXPECT_FALSE(integer_literal_digits(text).has_value()) << text;
  }
}

TEST(Literal, WideLiteralsConvertInProportionToTheirLength) {
  // 2^65536 - 1 in hex has 19,729 decimal digits; one more hex digit is past the width that is
  // converted. Decimal literals of any length are only copied.
  std::string widest = "0x" + std::string(16384, 'f');
  // 16384 hex digits of 4 bits each make exactly 65536 bits, the widest value that is still
  // converted.
  auto digits = integer_literal_digits(widest);
  ASSERT_TRUE(digits.has_value());
  EXPECT_EQ(digits->size(), 19729u);
  EXPECT_EQ(digits->substr(0, 6), "200352");
  EXPECT_EQ(digits->substr(digits->size() - 6), "156735");
  // A 1 followed by 16384 zeros has 16385 significant digits, one too many.
  EXPECT_FALSE(integer_literal_digits("0x1" + std::string(16384, '0')).has_value());
  // Leading zeros do not count towards the width, so this long literal is still just 1.
  EXPECT_EQ(integer_literal_digits("0x" + std::string(100000, '0') + "1_u8"), "1");
  std::string decimal(1000000, '7');
  EXPECT_EQ(integer_literal_digits(decimal), decimal);
  // Conversion to digits succeeds for the widest literal; the range check belongs to the next
  // stage, which reports the overflow.
  EXPECT_STREQ(parse_usize_digits(*integer_literal_digits(widest)).error,
               "number too large to fit in target type");
}

// UINT64_MAX is the last value accepted and the number after it the first refused. A leading plus
// is allowed, but a minus or a plus with no digits counts as an invalid digit.
TEST(Literal, ParseUsizeDigits) {
  struct Case {
    const char* digits;
    uint64_t value;
    // Null marks a row that must succeed; the value column is compared only for those rows.
    const char* error;
  };
  const Case cases[] = {
      {"0", 0, nullptr},
      {"16", 16, nullptr},
      {"+7", 7, nullptr},
      {"18446744073709551615", UINT64_MAX, nullptr},
      {"18446744073709551616", 0, "number too large to fit in target type"},
      {"99999999999999999999999", 0, "number too large to fit in target type"},
      {"", 0, "cannot parse integer from empty string"},
      {"-1", 0, "invalid digit found in string"},
      {"+", 0, "invalid digit found in string"},
      {"1a", 0, "invalid digit found in string"},
  };
  for (const Case& c : cases) {
    ParsedInt r = parse_usize_digits(c.digits);
    if (c.error == nullptr) {
      EXPECT_EQ(r.error, nullptr) << c.digits;
      EXPECT_EQ(r.value, c.value) << c.digits;
    } else {
      ASSERT_NE(r.error, nullptr) << c.digits;
      EXPECT_STREQ(r.error, c.error) << c.digits;
    }
  }
}

TEST(Literal, DigitsFeedTheSizeConversion) {
  // The path of a `worker_threads` value: hex, a suffix, and one past the size type's range.
  EXPECT_EQ(parse_usize_digits(*integer_literal_digits("0x10")).value, 16u);
  // The suffix has to be gone by now, since the second stage would refuse the letter as an invalid
  // digit.
  EXPECT_EQ(parse_usize_digits(*integer_literal_digits("4u8")).value, 4u);
  // This is 2^64, one more than UINT64_MAX.
  EXPECT_STREQ(parse_usize_digits(*integer_literal_digits("0x1_0000_0000_0000_0000")).error,
               "number too large to fit in target type");
}

}  // namespace
}  // namespace syntax
