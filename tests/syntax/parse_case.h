#pragma once

// Shared by the grammar tests: runs one parse function over a Rust snippet under the whole-input
// rule and reports the outcome in a form a table can state: "ok", or the error text and where
// its span points ("line:column", or "call site").

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "syntax/printer.h"

namespace syntax::testing {

struct Outcome {
  std::string error;  // empty on success
  std::string at;     // where the error's span points
};

inline std::string where(const SourceMap& map, Span span) {
  if (span.is_call_site()) return "call site";
  auto range = map.range(span.position);
  if (!range) return "?";
  SourceMap::Location loc = map.location(range->lo);
  return std::to_string(loc.line) + ":" + std::to_string(loc.column);
}

// `parse` reads one node from the parser and returns its token range. On success the node must
// cover the whole input, and printing it must give back every token with its span.
template <class F>
Outcome run_parse(std::string_view src, F&& parse) {
  SourceMap map;
  LexResult lexed = lex(src, map);
  EXPECT_FALSE(lexed.error.has_value()) << src;
  Parser p(lexed.tokens);
  Result<TokenRange> range = parse_all(p, [&] { return parse(p); });
  if (!range.ok()) {
    const MacroErrorMessage& m = range.error().messages().front();
    return {std::string(m.text), where(map, m.start_span)};
  }
  EXPECT_EQ(range->begin, 0u) << src;
  EXPECT_EQ(range->end, lexed.tokens.size()) << src;
  TokenStream printed;
  print_range(printed, lexed.tokens, *range);
  EXPECT_TRUE(same_tokens(printed, lexed.tokens)) << src;
  return {};
}

// A node id and the arena it lives in, as a range for `run_parse`.
template <class Id, class Arena>
Result<TokenRange> range_of(Result<Id> id, const Arena& arena) {
  if (!id.ok()) return std::move(id).error();
  return arena[*id].range;
}

struct Case {
  const char* src;
  const char* error;  // nullptr: accepted
  const char* at = "";
};

template <class F>
void check_cases(const char* what, std::initializer_list<Case> cases, F&& parse) {
  for (const Case& c : cases) {
    Outcome o = run_parse(c.src, parse);
    if (c.error == nullptr) {
      EXPECT_EQ(o.error, "") << what << ": " << c.src;
    } else {
      EXPECT_EQ(o.error, c.error) << what << ": " << c.src;
      if (*c.at != '\0') {
        EXPECT_EQ(o.at, c.at) << what << ": " << c.src;
      }
    }
  }
}

}  // namespace syntax::testing
