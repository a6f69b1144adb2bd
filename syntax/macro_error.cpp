/*
 * Builds errors from a message text and a pair of spans, and renders them as tokens that make the
 * compiler report them. The factories all end in the private constructor, which stores one
 * message; both `compile_error_tokens` overloads go through `render_into`, which appends to
 * whatever the stream already holds.
 */
#include "syntax/macro_error.h"

namespace syntax {

MacroError::MacroError(Span start, Span end, Text text) {
  messages_.push_back({std::move(text), start, end});
}

MacroError::MacroError(MacroError&& other) noexcept = default;
MacroError::MacroError(const MacroError& other) = default;
MacroError& MacroError::operator=(MacroError&& other) noexcept = default;
MacroError& MacroError::operator=(const MacroError& other) = default;
MacroError::~MacroError() = default;

MacroError MacroError::at_span(Span span, Text text) {
  return {span, span, std::move(text)};
}

MacroError MacroError::with_range(Span start, Span end, Text text) {
  return {start, end, std::move(text)};
}

MacroError MacroError::spanning(const TokenStream& ts, TokenRange range, Text text) {
  // An empty range has no tree whose span could be read.
  if (range.empty()) return at_span(Span::call_site(), std::move(text));
  TokenIndex first = range.begin;
  TokenIndex last = first;
  // Steps by whole trees, so for `a (b c)` `last` ends on the group and not on the `c` inside it.
  for (TokenIndex i = ts.next_tree(first); i < range.end; i = ts.next_tree(i)) last = i;
  return {ts.span(first), ts.span(last), std::move(text)};
}

MacroError MacroError::spanning(const TokenStream& printed, Text text) {
  return spanning(printed, {0, printed.size()}, std::move(text));
}

void MacroError::render_into(TokenStream& out) const {
  const bool same_thread = thread_.is_current();
  for (const MacroErrorMessage& m : messages_) {
    Span start = same_thread ? m.start_span : Span::call_site();
    Span end = same_thread ? m.end_span : Span::call_site();
    out.push_punct(':', Spacing::Joint, start);
    out.push_punct(':', Spacing::Alone, start);
    out.push_ident("core", start);
    out.push_punct(':', Spacing::Joint, start);
    out.push_punct(':', Spacing::Alone, start);
    out.push_ident("compile_error", start);
    out.push_punct('!', Spacing::Alone, start);
    // An invocation in braces needs no `;` after it, so several messages can follow one another as
    // items.
    TokenIndex braces = out.open_group(Delimiter::Brace, end);
    out.push_string_value(m.text, end);
    out.close_group(braces);
  }
}

TokenStream MacroError::compile_error_tokens() const& {
  TokenStream out;
  render_into(out);
  return out;
}

TokenStream MacroError::compile_error_tokens() && {
  TokenStream out;
  render_into(out);
  // Leaves this error without messages, so `text()`, which reads the first one, must not be called
  // on it afterwards.
  messages_.clear();
  return out;
}

}  // namespace syntax
