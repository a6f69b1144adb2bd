#pragma once

// The quasi-quoting token builder. Templates read like the Rust code they write:
//
//   TokenBuilder b(out, start_span);
//   b.q("use ").stream(crate_path).q("::runtime::Builder;");
//
// Every token a template writes carries the builder's current span; interpolated streams keep
// their own spans. Delimiters in templates open and close groups, and may be split across
// calls: `b.q("{ let x = ").stream(v).q("; }")`. "::" and ">>" come out as two puncts, the
// first joint; every other punct is alone. Words are identifiers, digits start a literal, and
// "..." is a string literal whose value is the text between the quotes.

#include <cstdint>

#include "syntax/span.h"
#include "syntax/text_view.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace syntax {

class TokenBuilder {
 public:
  explicit TokenBuilder(TokenStream& out, Span span = Span::call_site()) : out_(out), span_(span) {}
  TokenBuilder(const TokenBuilder&) = delete;
  TokenBuilder& operator=(const TokenBuilder&) = delete;

  // The span of the template tokens that follow.
  TokenBuilder& at(Span span) {
    span_ = span;
    return *this;
  }
  [[nodiscard]] Span current_span() const { return span_; }

  TokenBuilder& q(TextView tmpl);

  // Holes.
  TokenBuilder& stream(const TokenStream& ts) {
    out_.append(ts);
    return *this;
  }
  TokenBuilder& range(const TokenStream& ts, TokenRange r) {
    out_.append_range(ts, r);
    return *this;
  }
  TokenBuilder& ident(TextView name, Span span) {
    out_.push_ident(name, span);
    return *this;
  }
  TokenBuilder& ident(TextView name) { return ident(name, span_); }
  // `2usize`
  TokenBuilder& usize_literal(uint64_t value, Span span);
  // `true` / `false`
  TokenBuilder& boolean(bool value, Span span) { return ident(value ? "true" : "false", span); }
  // A string literal with this value.
  TokenBuilder& string(TextView value, Span span) {
    out_.push_string_value(value, span);
    return *this;
  }

  TokenBuilder& open(Delimiter d);
  TokenBuilder& close();
  // Number of groups opened and not yet closed.
  [[nodiscard]] size_t depth() const { return open_.size(); }

 private:
  TokenStream& out_;
  Span span_;
  Vec<TokenIndex> open_;
};

}  // namespace syntax
