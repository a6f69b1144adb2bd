/*
 * Walks a flat token stream one tree at a time and words the errors for what it finds. Every test
 * starts from `peek()`, which steps into undelimited groups, and consuming goes through `bump`,
 * which jumps over a delimited group whole; `enter` gives a second cursor for its content.
 * `Lookahead` wraps the same tests and collects the failed ones for its message.
 */
#include "syntax/cursor.h"

namespace syntax {

TokenIndex Cursor::skip_invisible(TokenIndex i) const {
  while (i < end_ && ts_->is_group(i) && ts_->delimiter(i) == Delimiter::None) ++i;
  return i;
}

// A group's content fills the indices from `group + 1` up to `group_end`, so jumping there skips
// the whole tree; the closing delimiter has no index of its own.
TokenIndex Cursor::advance(TokenIndex visible) const {
  const TokenStream& ts = *ts_;
  return ts.is_group(visible) ? ts.group_end(visible) : visible + 1;
}

// Counts trees, not indices: in `a (b c) d` the group is at 1 and `d` at 4, so `peek_nth(2)` from
// `a` gives 4. Running out of tokens gives `end_`, whatever is left of `n`.
TokenIndex Cursor::peek_nth(uint32_t n) const {
  TokenIndex i = peek();
  while (n > 0 && i < end_) {
    i = skip_invisible(advance(i));
    --n;
  }
  return i;
}

bool Cursor::peek_ident() const {
  TokenIndex i = peek();
  return i < end_ && ts_->is_ident(i);
}

bool Cursor::peek_ident(TextView word) const {
  TokenIndex i = peek();
  return i < end_ && ts_->is_ident(i, word);
}

bool Cursor::peek_punct(char c) const {
  TokenIndex i = peek();
  return i < end_ && ts_->is_punct(i, c);
}

bool Cursor::peek_puncts(TextView chars) const {
  TokenIndex i = peek();
  for (size_t k = 0; k < chars.size(); ++k) {
    if (i >= end_ || !ts_->is_punct(i, chars[k])) return false;
    // The last character's spacing is not tested, so `..` also matches the start of `..=`; callers
    // that care must test the longer run first.
    if (k + 1 < chars.size()) {
      if (ts_->spacing(i) != Spacing::Joint) return false;
      i = skip_invisible(i + 1);
    }
  }
  return true;
}

bool Cursor::peek_literal() const {
  TokenIndex i = peek();
  return i < end_ && ts_->is_literal(i);
}

bool Cursor::peek_group(Delimiter d) const {
  TokenIndex i = peek();
  return i < end_ && ts_->is_group(i) && ts_->delimiter(i) == d;
}

bool Cursor::peek_lifetime() const {
  TokenIndex i = peek();
  if (i >= end_ || !ts_->is_punct(i, '\'') || ts_->spacing(i) != Spacing::Joint) return false;
  TokenIndex j = skip_invisible(i + 1);
  return j < end_ && ts_->is_ident(j);
}

bool Cursor::peek_nth_ident(uint32_t n, TextView word) const {
  TokenIndex i = peek_nth(n);
  return i < end_ && ts_->is_ident(i, word);
}

bool Cursor::peek_nth_punct(uint32_t n, char c) const {
  TokenIndex i = peek_nth(n);
  return i < end_ && ts_->is_punct(i, c);
}

TokenIndex Cursor::bump() {
  TokenIndex i = peek();
  // The position stays right behind the tree, before any invisible group that follows, so a range
  // ending at `pos()` does not take in that group's start.
  pos_ = advance(i);
  return i;
}

void Cursor::bump_n(uint32_t n) {
  for (uint32_t k = 0; k < n; ++k) bump();
}

TokenIndex Cursor::eat_ident(TextView word) {
  return peek_ident(word) ? bump() : kNoToken;
}

TokenIndex Cursor::eat_punct(char c) {
  return peek_punct(c) ? bump() : kNoToken;
}

TokenIndex Cursor::eat_puncts(TextView chars) {
  if (!peek_puncts(chars)) return kNoToken;
  TokenIndex first = peek();
  bump_n(static_cast<uint32_t>(chars.size()));
  return first;
}

Cursor Cursor::enter(TokenIndex group) const {
  // This cursor does not move; the caller must still bump past the group. The delimiter and
  // closing span go along for the new scope's error messages.
  return {*ts_, group + 1, ts_->group_end(group), ts_->delimiter(group), ts_->close_span(group)};
}

Span error_span_of(const TokenStream& ts, TokenIndex i) {
  return ts.is_group(i) ? ts.open_span(i) : ts.span(i);
}

MacroError Cursor::error(const char* message) const {
  return error(Text(message));
}

MacroError Cursor::error(Text message) const {
  TokenIndex i = peek();
  if (i == end_) {
    // At the top level there is no closing delimiter: the end is the invocation itself.
    Span at = scope_ == Delimiter::None ? Span::call_site() : scope_close_;
    return MacroError::at_span(at, concat({"unexpected end of input, ", message}));
  }
  return MacroError::at_span(error_span_of(*ts_, i), std::move(message));
}

Status Cursor::expect_end() const {
  TokenIndex i = peek();
  if (i == end_) return ok_status();
  const char* text = "unexpected token";
  switch (scope_) {
    case Delimiter::Parenthesis:
      text = "unexpected token, expected `)`";
      break;
    case Delimiter::Brace:
      text = "unexpected token, expected `}`";
      break;
    case Delimiter::Bracket:
      text = "unexpected token, expected `]`";
      break;
    // `peek()` never stops on an undelimited group, so a scope entered from it has a real
    // delimiter; at the top level there is no closing character to name.
    case Delimiter::None:
      break;
  }
  return MacroError::at_span(error_span_of(*ts_, i), text);
}

namespace {
void add_expected(Text& list, int& count, TextView what) {
  if (count > 0) list += ", ";
  list += what;
  ++count;
}
Text quoted(TextView s) {
  return concat({"`", s, "`"});
}
}  // namespace

// Only misses are recorded, in call order, so tests can be joined with `||` and a repeated miss is
// listed twice. The cursor is held by pointer: it must outlive this object and stay put until
// `error()`, which reports at its current position.
bool Lookahead::peek_ident(TextView word) {
  if (cursor_->peek_ident(word)) return true;
  add_expected(expected_, count_, quoted(word));
  return false;
}

bool Lookahead::peek_punct(char c) {
  if (cursor_->peek_punct(c)) return true;
  add_expected(expected_, count_, quoted(TextView(&c, 1)));
  return false;
}

bool Lookahead::peek_puncts(TextView chars) {
  if (cursor_->peek_puncts(chars)) return true;
  add_expected(expected_, count_, quoted(chars));
  return false;
}

bool Lookahead::peek_group(Delimiter d) {
  if (cursor_->peek_group(d)) return true;
  // Indexed by the numeric value of `Delimiter`, so the order here must follow that enum.
  static constexpr const char* kNames[] = {"parentheses", "curly braces", "square brackets",
                                           "invisible group"};
  add_expected(expected_, count_, kNames[static_cast<int>(d)]);
  return false;
}

bool Lookahead::peek_any_ident() {
  if (cursor_->peek_ident()) return true;
  add_expected(expected_, count_, "identifier");
  return false;
}

bool Lookahead::peek_literal() {
  if (cursor_->peek_literal()) return true;
  add_expected(expected_, count_, "literal");
  return false;
}

bool Lookahead::peek_lifetime() {
  if (cursor_->peek_lifetime()) return true;
  add_expected(expected_, count_, "lifetime");
  return false;
}

void Lookahead::expect(TextView what) {
  add_expected(expected_, count_, what);
}

MacroError Lookahead::error() const {
  if (count_ == 0) return cursor_->error("unexpected token");
  if (count_ == 1) return cursor_->error(concat({"expected ", expected_}));
  return cursor_->error(concat({"expected one of: ", expected_}));
}

}  // namespace syntax
