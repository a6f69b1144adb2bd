#pragma once

#include <cstdint>

#include "syntax/span.h"
#include "syntax/text.h"
#include "syntax/text_view.h"
#include "syntax/vec.h"

namespace syntax {

enum class TokenKind : uint8_t { Group, Ident, Punct, Literal };
enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

// The characters that open and close a group; 0 for a group without delimiters.
[[nodiscard]] constexpr char open_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? '('
         : d == Delimiter::Brace     ? '{'
         : d == Delimiter::Bracket   ? '['
                                     : 0;
}
[[nodiscard]] constexpr char close_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? ')'
         : d == Delimiter::Brace     ? '}'
         : d == Delimiter::Bracket   ? ']'
                                     : 0;
}

// How the text of a literal is to be read. Literals from source keep their exact text; a
// literal made from a string value (messages, generated names) keeps the value, and the
// compiler's own `Literal::string` does the quoting on the way out.
enum class LiteralForm : uint8_t { Source, StringValue };

// Index of a token in a stream's flat storage.
using TokenIndex = uint32_t;
inline constexpr TokenIndex kNoToken = UINT32_MAX;

// Half-open range [begin, end) of flat token indices.
struct TokenRange {
  TokenIndex begin = 0;
  TokenIndex end = 0;
  [[nodiscard]] bool empty() const { return begin == end; }
  friend bool operator==(TokenRange, TokenRange) = default;
};

// Where the text of an identifier or a literal lies in its stream's text storage.
struct TextSlice {
  uint32_t offset;
  uint32_t length;
};

// Where a group's content ends, and which entry of its stream's group span table holds the
// spans of its delimiters.
struct GroupExtent {
  TokenIndex end;  // one past its last token
  uint32_t span_index;
};

// One entry of the flat storage. A group entry is followed by its content and records where
// that content ends, so skipping a group is O(1) and a whole tree is a contiguous range.
struct Token {
  TokenKind kind;
  uint8_t flags;  // Group: Delimiter; Punct: Spacing; Literal: LiteralForm; Ident: unused
  char ch;        // Punct: the character
  uint8_t unused = 0;
  // Which one is meant follows from `kind`; a punct uses neither.
  union {
    TextSlice text;     // Ident, Literal
    GroupExtent group;  // Group
  };
  // 0, or 1 + the handle of the input tree this token was copied from unchanged. Lets the bridge
  // hand back the compiler's own tree (a group keeps its distinct open and close spans).
  uint32_t origin;
  Span span;  // Group: the span of the whole group
};
static_assert(sizeof(Token) == 24, "tokens stay small: they are copied in bulk");

struct GroupSpans {
  Span open;
  Span close;
};

// An owned sequence of token trees, stored flat. Indices are stable while the stream lives;
// appending never moves existing entries' meaning (only their storage).
class TokenStream {
 public:
  TokenStream() = default;

  // --- Reading -------------------------------------------------------------------------------
  [[nodiscard]] uint32_t size() const { return static_cast<uint32_t>(tokens_.size()); }
  [[nodiscard]] bool empty() const { return tokens_.empty(); }
  [[nodiscard]] const Token& operator[](TokenIndex i) const { return tokens_[i]; }

  [[nodiscard]] TokenKind kind(TokenIndex i) const { return tokens_[i].kind; }
  [[nodiscard]] Span span(TokenIndex i) const { return tokens_[i].span; }
  [[nodiscard]] bool is_group(TokenIndex i) const { return tokens_[i].kind == TokenKind::Group; }
  [[nodiscard]] bool is_ident(TokenIndex i) const { return tokens_[i].kind == TokenKind::Ident; }
  [[nodiscard]] bool is_punct(TokenIndex i) const { return tokens_[i].kind == TokenKind::Punct; }
  [[nodiscard]] bool is_literal(TokenIndex i) const {
    return tokens_[i].kind == TokenKind::Literal;
  }

  // Identifier text as written (a raw identifier keeps its "r#"); literal text as written, or
  // the string value for `LiteralForm::StringValue`.
  [[nodiscard]] TextView text(TokenIndex i) const {
    return {text_.data() + tokens_[i].text.offset, tokens_[i].text.length};
  }
  [[nodiscard]] bool is_raw_ident(TokenIndex i) const;
  [[nodiscard]] bool is_ident(TokenIndex i, TextView word) const {
    return is_ident(i) && text(i) == word;
  }
  [[nodiscard]] bool is_punct(TokenIndex i, char c) const {
    return is_punct(i) && tokens_[i].ch == c;
  }
  [[nodiscard]] char punct_char(TokenIndex i) const { return tokens_[i].ch; }
  [[nodiscard]] Spacing spacing(TokenIndex i) const {
    return static_cast<Spacing>(tokens_[i].flags);
  }
  [[nodiscard]] LiteralForm literal_form(TokenIndex i) const {
    return static_cast<LiteralForm>(tokens_[i].flags);
  }
  [[nodiscard]] Delimiter delimiter(TokenIndex i) const {
    return static_cast<Delimiter>(tokens_[i].flags);
  }
  // One past the last token of group `i`.
  [[nodiscard]] TokenIndex group_end(TokenIndex i) const { return tokens_[i].group.end; }
  [[nodiscard]] Span open_span(TokenIndex i) const {
    return group_spans_[tokens_[i].group.span_index].open;
  }
  [[nodiscard]] Span close_span(TokenIndex i) const {
    return group_spans_[tokens_[i].group.span_index].close;
  }
  // The index of the tree after the tree that starts at `i`.
  [[nodiscard]] TokenIndex next_tree(TokenIndex i) const {
    return tokens_[i].kind == TokenKind::Group ? tokens_[i].group.end : i + 1;
  }
  [[nodiscard]] uint32_t origin(TokenIndex i) const { return tokens_[i].origin; }

  // Number of top-level trees in [begin, end), which must be a sequence of whole trees.
  [[nodiscard]] uint32_t count_trees(TokenIndex begin, TokenIndex end) const;
  [[nodiscard]] uint32_t count_trees() const { return count_trees(0, size()); }

  // --- Building ------------------------------------------------------------------------------
  void push_ident(TextView text, Span span);
  void push_punct(char ch, Spacing spacing, Span span);
  void push_literal(TextView source_text, Span span);
  void push_string_value(TextView value, Span span);
  // Opens a group; every token pushed until the matching `close_group` is its content.
  TokenIndex open_group(Delimiter delimiter, Span whole, Span open, Span close);
  TokenIndex open_group(Delimiter delimiter, Span span) {
    return open_group(delimiter, span, span, span);
  }
  void close_group(TokenIndex group);

  // Copies trees unchanged, origins included: every token in [begin, end) of `from` (another
  // stream: appending a stream to itself is not supported). The range
  // must not end inside a delimited group; it may start or end inside a group without
  // delimiters, whose partial content is then copied without the group (the grouping is
  // invisible to every reader of the stream, so nothing observable is lost).
  void append_range(const TokenStream& from, TokenIndex begin, TokenIndex end);
  void append_range(const TokenStream& from, TokenRange range) {
    append_range(from, range.begin, range.end);
  }
  void append_tree(const TokenStream& from, TokenIndex tree) {
    append_range(from, tree, from.next_tree(tree));
  }
  void append(const TokenStream& from) { append_range(from, 0, from.size()); }
  // Like `append_range`, but leaves out the tokens whose `removed[i]` is true (indices relative
  // to `from`). A group that loses any of its content is rebuilt with its spans and no origin.
  void append_range_except(const TokenStream& from, TokenRange range, const Vec<bool>& removed);

  // Replaces the span of every token (groups: whole, open and close) by `span`; drops origins.
  void respan_all(Span span);

  // Used by deserialisers and tests: marks token `i` as an unchanged copy of input tree `handle`.
  void set_origin(TokenIndex i, uint32_t handle) { tokens_[i].origin = handle + 1; }
  void clear_origins();

  void reserve(uint32_t tokens, uint32_t text_bytes) {
    tokens_.reserve(tokens);
    text_.reserve(text_bytes);
  }

 private:
  uint32_t add_text(TextView text);
  void push_leaf(TokenKind kind, uint8_t flags, char ch, TextView text, Span span);

  Vec<Token> tokens_;
  Vec<GroupSpans> group_spans_;
  Text text_;
};

// --- Debug forms, for the tests and the tool (syntax/token_debug.cpp; not in the macro crate) --

// Token-for-token equality: kinds, texts, spacing, delimiters and every span (origins are not
// compared; they are an optimisation of the bridge, not part of a token's meaning).
[[nodiscard]] bool same_tokens(const TokenStream& a, const TokenStream& b);

// A one-line debug rendering in Rust-like form, for tests and messages: puncts with joint
// spacing are glued to the next token, everything else is separated by one space. A string
// value literal is shown quoted and escaped.
[[nodiscard]] Text to_source(const TokenStream& ts);
[[nodiscard]] Text to_source(const TokenStream& ts, TokenIndex begin, TokenIndex end);

// A debug dump that shows every token with its spacing and spans, one per line.
[[nodiscard]] Text debug_dump(const TokenStream& ts);

// Escapes `value` into the text of a plain string literal (with its quotes) whose value is
// exactly `value`, for any text.
[[nodiscard]] Text quote_string_literal(TextView value);

}  // namespace syntax
