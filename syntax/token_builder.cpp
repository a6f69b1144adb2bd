/*
 * Scans a template from left to right and pushes its tokens straight into the output stream.
 * Groups still open are kept on a stack in the builder, not in the scan, so one call may open a
 * group that a later call closes.
 */
#include "syntax/token_builder.h"

namespace syntax {

namespace {
bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

TokenBuilder& TokenBuilder::open(Delimiter d) {
  open_.push_back(out_.open_group(d, span_));
  return *this;
}

// Needs an open group. The innermost one ends at the stream's current size, so everything pushed
// since it opened is its content.
TokenBuilder& TokenBuilder::close() {
  out_.close_group(open_.back());
  open_.pop_back();
  return *this;
}

TokenBuilder& TokenBuilder::usize_literal(uint64_t value, Span span) {
  out_.push_literal(concat({Decimal(value), "usize"}), span);
  return *this;
}

TokenBuilder& TokenBuilder::q(TextView t) {
  size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    if (c == ' ' || c == '\n' || c == '\t') {
      ++i;
    } else if (is_word_char(c)) {
      size_t j = i;
      while (j < t.size() && is_word_char(t[j])) ++j;
      // The first character decides for the whole word: `2usize` is one literal, `x2` an
      // identifier.
      if (c >= '0' && c <= '9') {
        out_.push_literal(t.substr(i, j - i), span_);
      } else {
        out_.push_ident(t.substr(i, j - i), span_);
      }
      i = j;
    } else if (c == '"') {
      // Escapes are not read: the value stops at the very next quote.
      size_t j = t.find('"', i + 1);
      out_.push_string_value(t.substr(i + 1, j - i - 1), span_);
      i = j + 1;
    } else if (c == '(' || c == '[' || c == '{') {
      open(c == '(' ? Delimiter::Parenthesis : c == '[' ? Delimiter::Bracket : Delimiter::Brace);
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      close();
      ++i;
    } else {
      bool pair = (c == ':' || c == '>') && i + 1 < t.size() && t[i + 1] == c;
      // The quote of `'a` is joint, which ties it to the identifier pushed next.
      bool lifetime = c == '\'' && i + 1 < t.size() && is_word_char(t[i + 1]);
      out_.push_punct(c, pair || lifetime ? Spacing::Joint : Spacing::Alone, span_);
      if (pair) out_.push_punct(c, Spacing::Alone, span_);
      i += pair ? 2 : 1;
    }
  }
  return *this;
}

}  // namespace syntax
