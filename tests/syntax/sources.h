#pragma once

// Shared by the tests of every layer: Rust snippets lexed into one source map, so that no two
// tokens of a test share a span and a span can be read back as the text it covers.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "syntax/lexer.h"
#include "syntax/span.h"
#include "syntax/token_stream.h"

namespace syntax::testing {

class Sources {
 public:
  TokenStream lex(std::string_view text) {
    LexResult lexed = syntax::lex(text, map_);
    EXPECT_FALSE(lexed.error.has_value()) << text << ": " << lexed.error->message;
    return std::move(lexed.tokens);
  }

  // The source text that a span's position covers.
  [[nodiscard]] std::string_view text_at(Span span) const {
    auto range = map_.range(span.position);
    if (!range) return "<call site>";
    return std::string_view(map_.text()).substr(range->lo, range->hi - range->lo);
  }

 private:
  SourceMap map_;
};

}  // namespace syntax::testing
