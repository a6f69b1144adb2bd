#pragma once

// Shared by the entry-point tests: Rust snippets lexed into one source map (so every token of a
// test has a span of its own), token look-up by text, a dump that shows what the compiler would
// see of each token, the compile error at the end of an output, and the four macros' kinds.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "src/entry/entry_kind.h"
#include "syntax/lexer.h"
#include "syntax/span.h"
#include "syntax/token_stream.h"
#include "tests/syntax/sources.h"

namespace vornix::entry::testing {

using syntax::Span;
using syntax::TokenIndex;
using syntax::TokenStream;

using syntax::testing::Sources;

// The kinds of `main`, `test`, `main_rt` and `test_rt`.
inline constexpr EntryKind kMain{.rt_multi_thread = true, .is_test = false};
inline constexpr EntryKind kTest{.rt_multi_thread = true, .is_test = true};
inline constexpr EntryKind kMainRt{.rt_multi_thread = false, .is_test = false};
inline constexpr EntryKind kTestRt{.rt_multi_thread = false, .is_test = true};

// The token text a look-up matches: an identifier's or literal's text, a punct's character, or a
// group's opening delimiter.
inline std::string token_text(const TokenStream& ts, TokenIndex i) {
  switch (ts.kind(i)) {
    case syntax::TokenKind::Group: {
      static constexpr const char* kOpen[] = {"(", "{", "[", "none"};
      return kOpen[static_cast<int>(ts.delimiter(i))];
    }
    case syntax::TokenKind::Punct:
      return std::string(1, ts.punct_char(i));
    default:
      return std::string(ts.text(i));
  }
}

// The `nth` token (in flat order, groups included) whose text is `text`; `nth` -1 is the last.
inline TokenIndex find_token(const TokenStream& ts, std::string_view text, int nth = 0) {
  TokenIndex found = syntax::kNoToken;
  int seen = 0;
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    if (token_text(ts, i) != text) continue;
    found = i;
    if (nth >= 0 && seen++ == nth) return i;
  }
  EXPECT_TRUE(nth < 0 && found != syntax::kNoToken) << "no token " << text << " #" << nth;
  return found == syntax::kNoToken ? 0 : found;
}

inline Span span_of(const TokenStream& ts, std::string_view text, int nth = 0) {
  return ts.span(find_token(ts, text, nth));
}

// One line per token: kind, text, spacing and span (a group's whole span; a literal made from a
// string value is marked, since the compiler quotes it itself).
inline std::string dump(const TokenStream& ts) {
  std::string out;
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    const Span s = ts.span(i);
    std::string line = token_text(ts, i);
    if (ts.is_punct(i) && ts.spacing(i) == syntax::Spacing::Joint) line += " joint";
    if (ts.is_group(i)) line += " ends@" + std::to_string(ts.group_end(i) - i);
    if (ts.is_literal(i) && ts.literal_form(i) == syntax::LiteralForm::StringValue) {
      line = "value " + std::string(syntax::quote_string_literal(ts.text(i)));
    }
    out += line + "  " + std::to_string(s.resolution) + "/" + std::to_string(s.position) + "\n";
  }
  return out;
}

// The source form with every space removed: text and delimiters only, for readable checks.
inline std::string squeezed(const TokenStream& ts) {
  std::string out;
  for (char c : syntax::to_source(ts)) {
    if (c != ' ') out += c;
  }
  return out;
}
inline std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// The compile error that an output ends with: its text and its two spans.
struct Reported {
  std::string text;
  Span start;
  Span end;
};

// The trailing `::core::compile_error! { "..." }`, if the output ends with one.
inline std::optional<Reported> trailing_error(const TokenStream& ts) {
  if (ts.size() < 9) return std::nullopt;
  const TokenIndex first = ts.size() - 9;
  if (!ts.is_punct(first, ':') || !ts.is_ident(first + 2, "core") ||
      !ts.is_ident(first + 5, "compile_error") || !ts.is_group(first + 7) ||
      !ts.is_literal(first + 8)) {
    return std::nullopt;
  }
  return Reported{std::string(ts.text(first + 8)), ts.span(first), ts.span(first + 7)};
}

// The output without its trailing compile error.
inline TokenStream before_error(const TokenStream& ts) {
  TokenStream out;
  out.append_range(ts, 0, trailing_error(ts) ? ts.size() - 9 : ts.size());
  return out;
}

}  // namespace vornix::entry::testing
