#pragma once

#include "syntax/macro_error.h"
#include "syntax/opt.h"
#include "syntax/text_view.h"
#include "syntax/token_stream.h"

namespace syntax {

// A position in a token stream, bounded by the end of the delimited group it reads (or the end
// of the stream). Two indices and a span: copying a cursor is how the parser forks for
// look-ahead, and nothing is ever copied out of the stream.
//
// Groups without delimiters are invisible: the cursor reads straight through them, in and out,
// because the flat storage already places their content where they stand.
class Cursor {
 public:
  explicit Cursor(const TokenStream& ts) : Cursor(ts, 0, ts.size(), Delimiter::None, {}) {}
  Cursor(const TokenStream& ts, TokenIndex begin, TokenIndex end, Delimiter scope, Span scope_close)
      : ts_(&ts), pos_(begin), end_(end), scope_(scope), scope_close_(scope_close) {}

  [[nodiscard]] const TokenStream& stream() const { return *ts_; }
  // The raw position: where the next token would be read, before skipping invisible groups.
  [[nodiscard]] TokenIndex pos() const { return pos_; }
  [[nodiscard]] TokenIndex scope_end() const { return end_; }

  // Index of the next visible token, or `scope_end()` at the end of the scope.
  [[nodiscard]] TokenIndex peek() const { return skip_invisible(pos_); }
  [[nodiscard]] bool eof() const { return peek() == end_; }
  // The visible token `n` trees ahead (0 is `peek()`), or `scope_end()`.
  [[nodiscard]] TokenIndex peek_nth(uint32_t n) const;

  // Token tests on the next visible token (false at the end).
  [[nodiscard]] bool peek_ident() const;
  [[nodiscard]] bool peek_ident(TextView word) const;
  [[nodiscard]] bool peek_punct(char c) const;
  // A run of punctuation such as "::", "->", "..=": every character but the last joint.
  [[nodiscard]] bool peek_puncts(TextView chars) const;
  [[nodiscard]] bool peek_literal() const;
  [[nodiscard]] bool peek_group(Delimiter d) const;
  [[nodiscard]] bool peek_lifetime() const;  // `'` joint, then an identifier
  // Same tests `n` trees ahead.
  [[nodiscard]] bool peek_nth_ident(uint32_t n, TextView word) const;
  [[nodiscard]] bool peek_nth_punct(uint32_t n, char c) const;

  // Moves past the next visible tree and returns its index. Must not be at the end.
  TokenIndex bump();
  // Moves past `n` single punctuation tokens (a run matched by `peek_puncts`).
  void bump_n(uint32_t n);
  // Consumes the token if it matches; returns its index or kNoToken.
  TokenIndex eat_ident(TextView word);
  TokenIndex eat_punct(char c);
  TokenIndex eat_puncts(TextView chars);  // index of the first of the run

  // A cursor over the content of the delimited group `group` (an index from `peek()`).
  [[nodiscard]] Cursor enter(TokenIndex group) const;

  // The index of the token just before the current position within this scope, for ranges.
  // Ranges of nodes are [first token, pos()) taken from cursors.

  // --- Errors, under the whole-input rules -----------------------------------------------------
  // An error about the next token: at its span (the opening delimiter of a group), or, at the
  // end, "unexpected end of input, " + message at the scope's closing delimiter (the call site
  // at the top level).
  [[nodiscard]] MacroError error(Text message) const;
  // The same for a fixed message: the text is made here rather than at each of the parsers'
  // many error sites.
  [[nodiscard]] MacroError error(const char* message) const;
  // Succeeds at the end of the scope; otherwise "unexpected token" (", expected `)`" and the like
  // inside delimiters) at the first token left over.
  [[nodiscard]] Status expect_end() const;

 private:
  [[nodiscard]] TokenIndex skip_invisible(TokenIndex i) const;
  [[nodiscard]] TokenIndex advance(TokenIndex visible) const;

  const TokenStream* ts_;
  TokenIndex pos_;
  TokenIndex end_;
  Delimiter scope_;
  Span scope_close_;
};

// The span an error about token `i` points at: a group's opening delimiter, else the token.
[[nodiscard]] Span error_span_of(const TokenStream& ts, TokenIndex i);

// Records what a parse function peeked for, so that a failure can say everything that would
// have been accepted: "expected one of: `fn`, `unsafe`, identifier".
class Lookahead {
 public:
  explicit Lookahead(const Cursor& cursor) : cursor_(&cursor) {}
  bool peek_ident(TextView word);
  bool peek_punct(char c);
  bool peek_puncts(TextView chars);
  bool peek_group(Delimiter d);
  bool peek_any_ident();  // described as "identifier"
  bool peek_literal();    // described as "literal"
  bool peek_lifetime();   // described as "lifetime"
  // Adds a description without peeking (for a test made by other means).
  void expect(TextView what);
  [[nodiscard]] MacroError error() const;

 private:
  const Cursor* cursor_;
  Text expected_;
  int count_ = 0;
};

}  // namespace syntax
