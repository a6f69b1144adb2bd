#include "tools/pretty_print.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/literal.h"

namespace vornix::tool {

using syntax::Delimiter;
using syntax::LiteralForm;
using syntax::Spacing;
using syntax::TokenIndex;
using syntax::TokenKind;
using syntax::TokenRange;
using syntax::TokenStream;

namespace {

constexpr uint32_t kIndentWidth = 4;
// A struct literal or pattern stays on one line while its tokens are about this short.
constexpr uint32_t kShortBraceWidth = 50;
// rustfmt's line width: a longer call or attribute list puts each element on a line of its own,
// and a longer method chain puts each call on a line of its own.
constexpr uint32_t kMaxWidth = 100;
// Lines stop indenting deeper than this many levels, as formatters do: the output stays linear in
// the input however deep the nesting.
constexpr uint32_t kMaxIndentLevel = 24;

// What a printed unit is, as far as spacing and line breaks care.
enum class Kind : uint8_t {
  Word,     // identifier
  Value,    // keywords that end an operand or a path segment: self, Self, true, await...
  Keyword,  // other keywords: an operand or a type follows
  Literal,
  Lifetime,
  Open,
  Close,
  Binary,  // binary operators, `=`, `->`, `=>`
  Unary,   // prefix `&`, `*`, `-`, `!`
  GenericOpen,
  GenericClose,
  ClosureOpen,
  ClosureClose,
  Bang,  // the `!` of a macro call
  Comma,
  Semi,
  Colon,
  PathSep,
  Dot,
  Question,
  Hash,
  Dollar,
  Range,
  Other,
};

// How a delimited group is laid out.
enum class Layout : uint8_t {
  Block,   // statements, one per line
  List,    // comma-separated elements, one per line: fields, variants, match arms
  Spaced,  // `{ a, b }` on one line: struct literals and patterns, short macro bodies
  Tight,   // `{a, b}`: use trees
  Inline,  // parentheses and brackets
};

// What the next brace group of a level will be, from the keywords seen before it.
enum class Expect : uint8_t { Nothing, Block, List };

struct Unit {
  Kind kind = Kind::Other;
  std::string text;
  Delimiter delimiter = Delimiter::None;
  Layout layout = Layout::Inline;
  bool glue_after = false;  // the `:` of a macro fragment, `$x:expr`
  // What the lexer sees at the unit's edges: the punctuation token it starts with (`-` for a
  // negative literal), whether it ends with one and with what spacing.
  char first_punct = 0;
  bool ends_punct = false;
  bool ends_joint = false;
  bool before_name = false;  // a `.` followed by an identifier
};

struct Frame {
  TokenIndex end = 0;
  Layout layout = Layout::Block;
  Delimiter delimiter = Delimiter::None;
  bool attribute = false;  // the bracket group of `#[...]` or `#![...]`
  uint32_t generic_depth = 0;
  bool type_context = false;
  bool item_header = false;  // after `fn`, `struct`, `impl`...: a `<` opens generics
  bool closure_params = false;
  bool let_pattern = false;  // between `let` and its `=`: braces are patterns
  bool pattern = false;      // `|` separates alternatives here: it opens no closure
  bool match_arms = false;   // the braces of a `match`: each arm starts with a pattern
  bool arm_body = false;     // the braces of a match arm's body
  bool match_next = false;   // the next brace group at this level holds match arms
  bool repetition = false;   // `$(...)` of a macro: its `*`, `+` or `?` follows it closely
  Expect expect = Expect::Nothing;
  bool after_brace = false;  // the last unit closed a brace group at this level
  uint32_t level = 0;        // indentation level of the lines inside this group
  // A method chain of the current statement that is too long for one line: each of its calls
  // goes on a line of its own, one level deeper. Decided at the statement's first `.`.
  bool chain_checked = false;
  bool chain_broken = false;
};

struct KeywordInfo {
  std::string_view word;
  Kind kind;
  Expect expect;
  bool item_header;
};

constexpr std::array<KeywordInfo, 40> kKeywords = {{
    {"as", Kind::Keyword, Expect::Nothing, false},
    {"async", Kind::Keyword, Expect::Block, false},
    {"await", Kind::Value, Expect::Nothing, false},
    {"box", Kind::Keyword, Expect::Nothing, false},
    {"break", Kind::Keyword, Expect::Nothing, false},
    {"const", Kind::Keyword, Expect::Nothing, false},
    {"continue", Kind::Keyword, Expect::Nothing, false},
    {"crate", Kind::Value, Expect::Nothing, false},
    {"dyn", Kind::Keyword, Expect::Nothing, false},
    {"else", Kind::Keyword, Expect::Block, false},
    {"enum", Kind::Keyword, Expect::List, true},
    {"extern", Kind::Keyword, Expect::Block, false},
    {"false", Kind::Value, Expect::Nothing, false},
    {"fn", Kind::Keyword, Expect::Block, true},
    {"for", Kind::Keyword, Expect::Block, false},
    {"if", Kind::Keyword, Expect::Block, false},
    {"impl", Kind::Keyword, Expect::Block, true},
    {"in", Kind::Keyword, Expect::Nothing, false},
    {"let", Kind::Keyword, Expect::Nothing, false},
    {"loop", Kind::Keyword, Expect::Block, false},
    {"match", Kind::Keyword, Expect::List, false},
    {"mod", Kind::Keyword, Expect::Block, false},
    {"move", Kind::Keyword, Expect::Block, false},
    {"mut", Kind::Keyword, Expect::Nothing, false},
    {"pub", Kind::Keyword, Expect::Nothing, false},
    {"ref", Kind::Keyword, Expect::Nothing, false},
    {"return", Kind::Keyword, Expect::Nothing, false},
    {"self", Kind::Value, Expect::Nothing, false},
    {"Self", Kind::Value, Expect::Nothing, false},
    {"static", Kind::Keyword, Expect::Nothing, false},
    {"struct", Kind::Keyword, Expect::List, true},
    {"super", Kind::Value, Expect::Nothing, false},
    {"trait", Kind::Keyword, Expect::Block, true},
    {"true", Kind::Value, Expect::Nothing, false},
    {"type", Kind::Keyword, Expect::Nothing, true},
    {"union", Kind::Keyword, Expect::List, true},
    {"unsafe", Kind::Keyword, Expect::Block, false},
    {"use", Kind::Keyword, Expect::Nothing, false},
    {"where", Kind::Keyword, Expect::Nothing, false},
    {"while", Kind::Keyword, Expect::Block, false},
}};

const KeywordInfo* keyword(std::string_view word) {
  const auto* found = std::find_if(kKeywords.begin(), kKeywords.end(),
                                   [&](const KeywordInfo& k) { return k.word == word; });
  return found == kKeywords.end() ? nullptr : found;
}

// Operators spelled with more than one punctuation character, longest first.
constexpr std::array<std::string_view, 24> kOperators = {
    "<<=", ">>=", "...", "..=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&",
    "||",  "+=",  "-=",  "*=",  "/=", "%=", "^=", "&=", "|=", "<<", ">>", "..",
};

bool is_upper(std::string_view word) {
  return !word.empty() && word.front() >= 'A' && word.front() <= 'Z';
}

bool ends_operand(Kind kind) {
  switch (kind) {
    case Kind::Word:
    case Kind::Value:
    case Kind::Literal:
    case Kind::Close:
    case Kind::GenericClose:
    case Kind::Question:
      return true;
    default:
      return false;
  }
}

bool is_path_end(const Unit& unit) {
  return unit.kind == Kind::Word || unit.kind == Kind::Value || unit.kind == Kind::GenericClose;
}

// Whether a space separates `p` and `n` on one line.
bool space_between(const Unit& p, const Unit& n) {
  switch (n.kind) {
    case Kind::Comma:
    case Kind::Semi:
    case Kind::Question:
    case Kind::Colon:
    case Kind::Dot:
    case Kind::GenericClose:
    case Kind::ClosureClose:
      return false;
    case Kind::Close:
      return n.layout == Layout::Spaced;
    case Kind::GenericOpen:
      if (is_path_end(p) || p.kind == Kind::Keyword || p.kind == Kind::PathSep) return false;
      break;
    case Kind::PathSep:
      if (is_path_end(p)) return false;
      break;
    case Kind::Bang:
      if (p.kind == Kind::Word || p.kind == Kind::Value) return false;
      break;
    case Kind::Range:
      if (ends_operand(p.kind)) return false;
      break;
    case Kind::Open:
      if (n.delimiter == Delimiter::Parenthesis) {
        // Calls, tuple structs and `pub(crate)`; after other keywords the group is an operand.
        if (is_path_end(p) || p.kind == Kind::Close || p.kind == Kind::Bang) return false;
        if (p.kind == Kind::Keyword && (p.text == "fn" || p.text == "pub")) return false;
      } else if (n.delimiter == Delimiter::Bracket) {
        if (p.kind == Kind::Word || p.kind == Kind::Value || p.kind == Kind::Bang ||
            p.kind == Kind::Hash || (p.kind == Kind::Close && p.delimiter != Delimiter::Brace)) {
          return false;
        }
      } else if (p.kind == Kind::PathSep || p.kind == Kind::Dollar) {
        return false;
      }
      break;
    default:
      break;
  }
  switch (p.kind) {
    case Kind::Open:
      return p.layout == Layout::Spaced;
    case Kind::Colon:
      return !p.glue_after;
    case Kind::Unary:
    case Kind::PathSep:
    case Kind::Hash:
    case Kind::Dollar:
    case Kind::GenericOpen:
    case Kind::ClosureOpen:
    case Kind::Dot:
    case Kind::Range:
      return false;
    default:
      return true;
  }
}

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether `p` and `n` printed with nothing between them would lex as other tokens: words that
// run together, a literal that takes a suffix or a prefix, a number that takes a `.`, a
// punctuation token that would join the next one.
bool must_separate(const Unit& p, const Unit& n) {
  if (p.ends_punct && n.first_punct != 0) return true;
  if (p.text.empty() || n.text.empty()) return false;
  char last = p.text.back();
  char first = n.text.front();
  bool joins = is_word_char(first) || first == '\'' || first == '"' || first == '#';
  if (is_word_char(last) && joins) return true;
  if (p.kind != Kind::Literal) return false;
  // A number takes a `.` that no name or other `.` follows: `1 .0`, `1 .-x`, but `1.max()`.
  bool number = is_word_char(p.text.front()) || (p.text.size() > 1 && p.text[0] == '-');
  return joins || (last == '.' && first == '.') ||
         (number && n.kind == Kind::Dot && !n.before_name);
}

// A joint `/` before `/` or `*` cannot print glued: that would start a comment.
bool starts_comment(const Unit& p, const Unit& n) {
  return p.text.ends_with('/') && (n.first_punct == '/' || n.first_punct == '*');
}

// After a brace group that closed at statement level, these units go on with the same
// expression; anything else starts the next statement.
bool continues_expression(const Unit& n) {
  switch (n.kind) {
    case Kind::Dot:
    case Kind::Question:
    case Kind::Semi:
    case Kind::Comma:
    case Kind::Close:
    case Kind::Binary:
    case Kind::Range:
    case Kind::GenericClose:
    case Kind::ClosureClose:
    case Kind::Colon:
      return true;
    case Kind::Keyword:
      return n.text == "else" || n.text == "as";
    default:
      return false;
  }
}

bool is_block_like(Layout layout) {
  return layout == Layout::Block || layout == Layout::List;
}

class Printer {
 public:
  Printer(const TokenStream& ts, uint32_t indent) : ts_(ts), indent_(indent) {}

  std::string run(TokenRange range) {
    frames_.push_back(Frame{range.end, Layout::Block, Delimiter::None});
    TokenIndex i = range.begin;
    // A measure also gives up after a number of tokens proportional to its limit, so that
    // groups without delimiters, which print nothing, cannot make it long.
    uint64_t budget = measuring_ ? 4 * uint64_t{limit_} + 16 : UINT64_MAX;
    if (!measuring_ && starts_interpreter_line(range)) {
      out_ = " ";
      line_start_ = 1;
    }
    while (!overflow_ && !done_) {
      while (frames_.size() > 1 && frames_.back().end <= i) close_group();
      if (i >= range.end) break;
      if (budget-- == 0) {
        overflow_ = true;
        break;
      }
      i = step(i);
    }
    return std::move(out_);
  }

  // The width of the first line of `range` printed, or more than `limit` when that does not fit
  // in `limit` columns. Stops early, so the cost is bounded by `limit`; a measure never measures
  // again, so nested groups cost no more than flat ones.
  static uint32_t flat_width(const TokenStream& ts, TokenRange range, uint32_t limit) {
    if (limit == 0) return 1;
    Printer measure(ts, 0);
    measure.measuring_ = true;
    measure.limit_ = limit;
    std::string text = measure.run(range);
    return measure.overflow_ ? limit + 1 : static_cast<uint32_t>(text.size());
  }

 private:
  Frame& frame() { return frames_.back(); }

  // Prints the unit that starts at token `i`; returns the index after it.
  TokenIndex step(TokenIndex i) {
    cursor_ = i;
    switch (ts_.kind(i)) {
      case TokenKind::Group:
        return open_group(i);
      case TokenKind::Ident:
        word(ts_.text(i));
        return i + 1;
      case TokenKind::Literal: {
        Unit unit{Kind::Literal, ts_.literal_form(i) == LiteralForm::StringValue
                                     ? std::string(syntax::quote_string_literal(ts_.text(i)))
                                     : std::string(ts_.text(i))};
        if (unit.text.starts_with('-')) unit.first_punct = '-';
        emit(std::move(unit));
        operand_expected_ = false;
        return i + 1;
      }
      case TokenKind::Punct:
        return punct(i);
    }
    return i + 1;
  }

  void word(std::string_view text) {
    Frame& f = frame();
    const KeywordInfo* info = keyword(text);
    if (info == nullptr) {
      emit({Kind::Word, std::string(text)});
      operand_expected_ = false;
      return;
    }
    emit({info->kind, std::string(text)});
    operand_expected_ = info->kind == Kind::Keyword;
    if (info->expect != Expect::Nothing) f.expect = info->expect;
    if (info->item_header) f.item_header = true;
    if (text == "as" || text == "dyn" || text == "impl") f.type_context = true;
    if (text == "let") {
      f.let_pattern = true;
      f.pattern = true;
    }
    if (text == "match") f.match_next = true;
    if (text == "in" || text == "if") f.pattern = false;
    if (text == "for" && !next_is_punct('<')) f.pattern = true;
  }

  // Whether the token after the current one (`cursor_`) is the punctuation `c`.
  [[nodiscard]] bool next_is_punct(char c) const {
    TokenIndex next = skip_invisible(cursor_ + 1);
    return next < frame_end() && ts_.is_punct(next, c);
  }

  // The first token at or after `i` that is not the start of a group without delimiters.
  [[nodiscard]] TokenIndex skip_invisible(TokenIndex i) const {
    TokenIndex end = frames_.front().end;
    while (i < end && ts_.is_group(i) && ts_.delimiter(i) == Delimiter::None) ++i;
    return i;
  }

  // Whether the `<` at `i` finds its `>` before the statement ends. Looks at a bounded number of
  // trees, so the cost stays constant per `<`; past them the `<` is taken for generics.
  [[nodiscard]] bool closes_as_generics(TokenIndex i) const {
    constexpr int kLookAhead = 64;
    TokenIndex end = frame_end();
    uint32_t depth = 1;
    TokenIndex before = i;
    for (TokenIndex j = i + 1, seen = 0; seen < kLookAhead; ++seen, j = ts_.next_tree(j)) {
      if (j >= end || ts_.is_punct(j, ';')) return false;
      // `&&` or `||` after an operand joins conditions: `A < b && c > d`.
      bool operand = ts_.is_ident(before) || ts_.is_literal(before) || ts_.is_group(before);
      if (operand && ts_.is_punct(j) && (ts_.punct_char(j) == '&' || ts_.punct_char(j) == '|') &&
          ts_.spacing(j) == Spacing::Joint && j + 1 < end &&
          ts_.is_punct(j + 1, ts_.punct_char(j))) {
        return false;
      }
      if (ts_.is_punct(j, '<')) ++depth;
      // The `>` of `->` and `=>` closes nothing.
      bool arrow = ts_.is_punct(before) && ts_.spacing(before) == Spacing::Joint &&
                   (ts_.punct_char(before) == '-' || ts_.punct_char(before) == '=');
      if (ts_.is_punct(j, '>') && !arrow && --depth == 0) return true;
      before = j;
    }
    return true;
  }

  // Text that starts with `#!` and no `[` after it is read as an interpreter line (`#!/bin/sh`)
  // when it opens a file; a space before it keeps its tokens.
  [[nodiscard]] bool starts_interpreter_line(TokenRange range) const {
    TokenIndex i = skip_invisible(range.begin);
    if (i >= range.end || !ts_.is_punct(i, '#') || ts_.spacing(i) != Spacing::Joint) return false;
    TokenIndex bang = skip_invisible(i + 1);
    if (bang >= range.end || !ts_.is_punct(bang, '!')) return false;
    TokenIndex next = skip_invisible(bang + 1);
    return next >= range.end || !ts_.is_group(next) || ts_.delimiter(next) != Delimiter::Bracket;
  }

  // `::core::compile_error!` at `i`.
  [[nodiscard]] bool starts_compile_error(TokenIndex i) const {
    TokenIndex end = frame_end();
    return i + 6 < end && ts_.spacing(i) == Spacing::Joint && ts_.is_punct(i + 1, ':') &&
           ts_.is_ident(i + 2, "core") && ts_.is_punct(i + 3, ':') && ts_.is_punct(i + 4, ':') &&
           ts_.is_ident(i + 5, "compile_error") && ts_.is_punct(i + 6, '!');
  }

  // A unit of the punctuation tokens [first, last].
  [[nodiscard]] Unit punct_unit(Kind kind, std::string text, TokenIndex first,
                                TokenIndex last) const {
    Unit unit{kind, std::move(text)};
    unit.first_punct = ts_.punct_char(first);
    unit.ends_punct = true;
    unit.ends_joint = ts_.spacing(last) == Spacing::Joint;
    return unit;
  }

  // The longest operator that starts at `i`, joined by joint spacing.
  std::string operator_at(TokenIndex i) const {
    std::string text(1, ts_.punct_char(i));
    TokenIndex end = frame_end();
    for (TokenIndex j = i; j + 1 < end && text.size() < 3; ++j) {
      if (ts_.spacing(j) != Spacing::Joint || !ts_.is_punct(j + 1)) break;
      text += ts_.punct_char(j + 1);
    }
    for (std::string_view op : kOperators) {
      if (text.starts_with(op)) return std::string(op);
    }
    return text.substr(0, 1);
  }

  [[nodiscard]] TokenIndex frame_end() const { return frames_.back().end; }

  [[nodiscard]] bool opens_generics() const {
    const Frame& f = frames_.back();
    if (prev_.kind == Kind::PathSep) return true;
    if (prev_.kind == Kind::Word || prev_.kind == Kind::Value) {
      return is_upper(prev_.text) || f.type_context || f.generic_depth > 0 || f.item_header;
    }
    // `impl<T>`, `for<'a>`, and a qualified path where an operand begins: `<T as Trait>::f`.
    return operand_expected_;
  }

  // `#[doc = "text"]` as `///text`, `#![doc = "text"]` as `//!text`, where a line of its own
  // can hold the comment.
  TokenIndex doc_comment(TokenIndex i) {
    bool inner = i + 1 < frame_end() && ts_.is_punct(i + 1, '!');
    TokenIndex group = inner ? i + 2 : i + 1;
    if (!is_block_like(frame().layout) || group >= frame_end() || !ts_.is_group(group) ||
        ts_.delimiter(group) != Delimiter::Bracket || ts_.group_end(group) != group + 4 ||
        !ts_.is_ident(group + 1, "doc") || !ts_.is_punct(group + 2, '=') ||
        !ts_.is_literal(group + 3)) {
      return i;
    }
    syntax::Opt<syntax::Text> text = ts_.literal_form(group + 3) == LiteralForm::StringValue
                                         ? syntax::Text(ts_.text(group + 3))
                                         : syntax::string_literal_value(ts_.text(group + 3));
    // `////` is no doc comment, and a joint punctuation token before it would lose its spacing.
    if (!text || std::string_view(*text).find_first_of("\r\n") != std::string_view::npos ||
        (!inner && std::string_view(*text).starts_with('/')) || (has_prev_ && prev_.ends_joint)) {
      return i;
    }
    std::string comment = (inner ? "//!" : "///") + std::string(*text);
    if (!reads_as_written(comment, {i, group + 4})) return i;
    line_break_ = true;
    emit({Kind::Other, std::move(comment)});
    operand_expected_ = true;
    line_break_ = true;
    return group + 4;
  }

  // Whether `text` lexes to exactly the tokens of `range`: the lexer's own quoting and spacing
  // of a doc comment need not be the attribute's.
  [[nodiscard]] bool reads_as_written(std::string_view text, TokenRange range) const {
    syntax::LexResult lexed = syntax::lex(text);
    if (lexed.error || lexed.tokens.size() != range.end - range.begin) return false;
    for (TokenIndex k = 0; k < lexed.tokens.size(); ++k) {
      TokenIndex j = range.begin + k;
      if (lexed.tokens.kind(k) != ts_.kind(j)) return false;
      switch (ts_.kind(j)) {
        case TokenKind::Punct:
          if (lexed.tokens.punct_char(k) != ts_.punct_char(j) ||
              lexed.tokens.spacing(k) != ts_.spacing(j)) {
            return false;
          }
          break;
        case TokenKind::Group:
          if (lexed.tokens.delimiter(k) != ts_.delimiter(j)) return false;
          break;
        case TokenKind::Literal:
          if (ts_.literal_form(j) == LiteralForm::StringValue
                  ? lexed.tokens.text(k) != syntax::quote_string_literal(ts_.text(j))
                  : lexed.tokens.text(k) != ts_.text(j)) {
            return false;
          }
          break;
        case TokenKind::Ident:
          if (lexed.tokens.text(k) != ts_.text(j)) return false;
          break;
      }
    }
    return true;
  }

  TokenIndex punct(TokenIndex i) {
    Frame& f = frame();
    char c = ts_.punct_char(i);
    if (c == '#') {
      TokenIndex after = doc_comment(i);
      if (after != i) return after;
    }
    // An item returned as written, with whatever stray tokens followed it, and then the error:
    // the error starts a line of its own, or it would read as part of a path.
    if (c == ':' && is_block_like(f.layout) && prev_.kind != Kind::PathSep &&
        starts_compile_error(i)) {
      line_break_ = true;
    }
    if (c == '\'' && ts_.spacing(i) == Spacing::Joint && i + 1 < frame_end() &&
        ts_.is_ident(i + 1)) {
      // The lexer never joins punctuation to a lifetime's `'`, so it counts as no punctuation.
      emit({Kind::Lifetime, "'" + std::string(ts_.text(i + 1))});
      operand_expected_ = true;
      return i + 2;
    }
    bool joint = ts_.spacing(i) == Spacing::Joint && i + 1 < frame_end() && ts_.is_punct(i + 1);
    char joined = joint ? ts_.punct_char(i + 1) : '\0';
    // `<=`, `<<`, `<-` and `< -1` compare or shift; `>=` compares.
    bool comparison = joined == '=' || joined == '<' || joined == '-' || next_is_punct('-');
    if (c == '<' && opens_generics() && !comparison && closes_as_generics(i)) {
      emit(punct_unit(Kind::GenericOpen, "<", i, i));
      ++f.generic_depth;
      operand_expected_ = true;
      return i + 1;
    }
    if (c == '>' && f.generic_depth > 0 && joined != '=') {
      emit(punct_unit(Kind::GenericClose, ">", i, i));
      --f.generic_depth;
      operand_expected_ = false;
      return i + 1;
    }
    std::string op = operator_at(i);
    auto length = static_cast<TokenIndex>(op.size());
    Kind kind = classify(op);
    bool at_list_level = f.generic_depth == 0 && !f.closure_params;
    switch (kind) {
      case Kind::Colon:
        f.type_context = true;
        break;
      case Kind::Comma:
        if (f.generic_depth == 0) f.type_context = false;
        if (at_list_level) f.expect = Expect::Nothing;
        if (at_list_level && f.match_arms) f.pattern = true;
        break;
      case Kind::Semi:
        f.type_context = false;
        f.item_header = false;
        f.expect = Expect::Nothing;
        f.generic_depth = 0;
        f.let_pattern = false;
        f.pattern = false;
        break;
      case Kind::ClosureOpen:
        f.closure_params = true;
        break;
      case Kind::ClosureClose:
        f.closure_params = false;
        f.type_context = false;
        break;
      case Kind::Binary:
        if (op == "=" || op == "=>") {
          f.type_context = false;
          f.let_pattern = false;
          f.pattern = false;
          f.item_header = false;
        }
        if (op == "=>") {
          f.expect = Expect::Nothing;
          f.generic_depth = 0;
          f.pattern = false;
        }
        if (op == "->") f.type_context = true;
        break;
      default:
        break;
    }
    if (kind == Kind::Dot && at_list_level && is_block_like(f.layout)) break_chain(i);
    Unit unit = punct_unit(kind, op, i, i + length - 1);
    if (kind == Kind::Dot) {
      TokenIndex next = skip_invisible(i + 1);
      unit.before_name = next < frame_end() && ts_.is_ident(next);
    }
    unit.glue_after = kind == Kind::Colon && prev_.kind == Kind::Word && prev2_ == Kind::Dollar;
    emit(std::move(unit));
    operand_expected_ = kind != Kind::Question;
    if ((kind == Kind::Semi && f.layout == Layout::Block) ||
        (kind == Kind::Comma && f.layout == Layout::List && at_list_level)) {
      f.chain_checked = false;
      f.chain_broken = false;
    }
    if (kind == Kind::Semi && f.layout == Layout::Block) line_break_ = true;
    if (kind == Kind::Comma && f.layout == Layout::List && at_list_level) line_break_ = true;
    return i + length;
  }

  [[nodiscard]] uint32_t column() const {
    return static_cast<uint32_t>(out_.size() - line_start_) + (measuring_ ? 0 : indent_);
  }

  // At a `.` of a statement: the first one decides whether the chain from here to the end of the
  // statement fits on the line; when it does not, this and every later `.` start a line.
  void break_chain(TokenIndex dot) {
    Frame& f = frame();
    if (measuring_) return;
    if (!f.chain_checked) {
      f.chain_checked = true;
      TokenIndex end = dot;
      char stop = f.layout == Layout::Block ? ';' : ',';
      while (end < f.end && !ts_.is_punct(end, stop)) end = ts_.next_tree(end);
      uint32_t room = kMaxWidth - std::min(kMaxWidth, column());
      f.chain_broken = flat_width(ts_, {dot, end}, room) > room;
    }
    // The receiver at the head of the chain keeps its first call: `builder.build()`.
    bool head = (prev_.kind == Kind::Word || prev_.kind == Kind::Value) && prev2_ != Kind::Dot;
    if (f.chain_broken && !head) line_break_ = true;
  }

  [[nodiscard]] bool has_top_level_comma(TokenIndex group) const {
    TokenIndex end = ts_.group_end(group);
    for (TokenIndex i = group + 1; i < end; i = ts_.next_tree(i)) {
      if (ts_.is_punct(i, ',')) return true;
    }
    return false;
  }

  // A parenthesised or bracketed list too long for the line: one element per line.
  [[nodiscard]] bool too_long(TokenIndex group) const {
    if (measuring_ || !has_top_level_comma(group)) return false;
    uint32_t room = kMaxWidth - std::min(kMaxWidth, column() + 1);
    return flat_width(ts_, {group, ts_.group_end(group)}, room) > room;
  }

  [[nodiscard]] Kind classify(const std::string& op) const {
    if (op == ":") return Kind::Colon;
    if (op == "::") return Kind::PathSep;
    if (op == ",") return Kind::Comma;
    if (op == ";") return Kind::Semi;
    if (op == ".") return Kind::Dot;
    // `?Sized`
    if (op == "?") return operand_expected_ ? Kind::Unary : Kind::Question;
    if (op == "#") return Kind::Hash;
    if (op == "$") return Kind::Dollar;
    if (op == ".." || op == "..." || op == "..=") return Kind::Range;
    if (op == "&" || op == "&&" || op == "*" || op == "-") {
      return operand_expected_ ? Kind::Unary : Kind::Binary;
    }
    if (op == "!") {
      // `-> !`: the never type stands like a type name.
      if (prev_.text == "->") return Kind::Value;
      bool after_name = prev_.kind == Kind::Word || prev_.kind == Kind::Value;
      return !operand_expected_ && after_name ? Kind::Bang : Kind::Unary;
    }
    if (op == "|") {
      // In a pattern, `|` separates alternatives, a leading one too: `Some(| a | b)`.
      if (frames_.back().pattern) return Kind::Binary;
      if (frames_.back().closure_params) return Kind::ClosureClose;
      return operand_expected_ ? Kind::ClosureOpen : Kind::Binary;
    }
    if (op == "'" || op == "~") return Kind::Other;
    return Kind::Binary;
  }

  [[nodiscard]] bool has_top_level_semicolon(TokenIndex group) const {
    TokenIndex end = ts_.group_end(group);
    for (TokenIndex i = group + 1; i < end; i = ts_.next_tree(i)) {
      if (ts_.is_punct(i, ';')) return true;
    }
    return false;
  }

  // Short, and with no braces inside: the bound keeps the scan constant per group.
  [[nodiscard]] bool is_short(TokenIndex group) const {
    TokenIndex end = ts_.group_end(group);
    uint32_t width = 0;
    for (TokenIndex i = group + 1; i < end && width <= kShortBraceWidth; ++i) {
      if (ts_.is_group(i) && ts_.delimiter(i) == Delimiter::Brace) return false;
      width += ts_.is_group(i) ? 2 : static_cast<uint32_t>(ts_.text(i).size()) + 1;
    }
    return width <= kShortBraceWidth;
  }

  [[nodiscard]] Layout brace_layout(TokenIndex group) const {
    const Frame& f = frames_.back();
    if (prev_.kind == Kind::PathSep) return Layout::Tight;
    if (prev_.kind == Kind::Bang) {
      return has_top_level_semicolon(group) ? Layout::Block : Layout::Spaced;
    }
    // `macro_rules! name { ... }`
    if (prev_.kind == Kind::Word && prev2_ == Kind::Bang) return Layout::Block;
    if (has_top_level_semicolon(group)) return Layout::Block;
    // A short `const { 1 }`, `unsafe { f() }`, `async { x }` or `async move { x }` stays on its
    // line.
    if (prev_.kind == Kind::Keyword && (prev_.text == "const" || prev_.text == "unsafe" ||
                                        prev_.text == "async" || prev_.text == "move")) {
      if (is_short(group)) return Layout::Spaced;
    }
    bool after_path = is_path_end(prev_);
    if (after_path && f.let_pattern) return is_short(group) ? Layout::Spaced : Layout::List;
    if (f.expect == Expect::List) return Layout::List;
    if (f.expect == Expect::Block) return Layout::Block;
    // A struct literal or pattern: `S { a: 1 }`.
    if (after_path) return is_short(group) ? Layout::Spaced : Layout::List;
    return Layout::Block;
  }

  TokenIndex open_group(TokenIndex i) {
    Delimiter delimiter = ts_.delimiter(i);
    // Groups without delimiters are invisible: their content prints at this level.
    if (delimiter == Delimiter::None) return i + 1;
    bool attribute = delimiter == Delimiter::Bracket &&
                     (prev_.kind == Kind::Hash ||
                      (prev_.kind == Kind::Unary && prev_.text == "!" && prev2_ == Kind::Hash));
    Layout layout = Layout::Inline;
    if (delimiter == Delimiter::Brace) {
      layout = ts_.group_end(i) == i + 1 ? Layout::Tight : brace_layout(i);
    } else if (too_long(i)) {
      layout = Layout::List;
    }
    Frame& parent = frame();
    Frame inner{ts_.group_end(i), layout, delimiter, attribute};
    inner.level = parent.level + (parent.chain_broken ? 1 : 0) + (is_block_like(layout) ? 1 : 0);
    inner.pattern = parent.pattern && !is_block_like(layout);
    inner.repetition = delimiter == Delimiter::Parenthesis && prev_.kind == Kind::Dollar;
    if (delimiter != Delimiter::Brace) {
      inner.type_context = parent.type_context || parent.generic_depth > 0;
    } else if (!parent.let_pattern) {
      // A pattern's braces leave the keyword's own block still to come: `if let S { a } = s {`.
      parent.expect = Expect::Nothing;
      parent.item_header = false;
      inner.match_arms = parent.match_next && layout == Layout::List;
      inner.pattern = inner.match_arms;
      inner.arm_body = parent.match_arms && prev_.text == "=>";
      parent.match_next = false;
      parent.pattern = false;
    }
    emit({Kind::Open, std::string(1, open_char(delimiter)), delimiter, layout});
    operand_expected_ = true;
    if (is_block_like(layout)) line_break_ = true;
    frames_.push_back(inner);
    return i + 1;
  }

  void close_group() {
    Frame closed = frames_.back();
    frames_.pop_back();
    Unit unit{Kind::Close, std::string(1, close_char(closed.delimiter)), closed.delimiter,
              closed.layout};
    if (is_block_like(closed.layout)) line_break_ = true;
    emit(unit);
    // `$(...)*` and `$(...),*`: the operator comes right after the group or its separator.
    repetition_units_ = closed.repetition ? 2 : 0;
    operand_expected_ = false;
    Frame& parent = frame();
    if (closed.arm_body) parent.pattern = true;
    if (closed.delimiter == Delimiter::Brace) {
      parent.type_context = false;
      if (is_block_like(parent.layout)) parent.after_brace = true;
    }
    if (closed.attribute && is_block_like(parent.layout)) line_break_ = true;
  }

  [[nodiscard]] bool repetition_operator(const Unit& unit) const {
    return repetition_units_ > 0 && (unit.text == "*" || unit.text == "+" || unit.text == "?");
  }

  void emit(Unit unit) {
    Frame& f = frame();
    if (f.after_brace) {
      f.after_brace = false;
      if (!continues_expression(unit)) line_break_ = true;
    }
    // The tokens come first, the layout second: a joint punctuation token stays glued to the
    // punctuation after it, and units that would lex as other tokens are kept apart.
    bool glue =
        has_prev_ && prev_.ends_joint && unit.first_punct != 0 && !starts_comment(prev_, unit);
    if (line_break_ && !out_.empty() && !glue) {
      // Measuring ends at the first line break: a block inside a call does not make the
      // call too long.
      if (measuring_) {
        done_ = true;
        return;
      }
      out_ += '\n';
      line_start_ = out_.size();
      uint32_t level = std::min(f.level + (f.chain_broken ? 1 : 0), kMaxIndentLevel);
      out_.append(indent_ + kIndentWidth * level, ' ');
    } else if (has_prev_ && !glue &&
               (must_separate(prev_, unit) ||
                (space_between(prev_, unit) && !repetition_operator(unit)))) {
      out_ += ' ';
    }
    if (repetition_units_ > 0) --repetition_units_;
    line_break_ = false;
    out_ += unit.text;
    if (measuring_ && out_.size() > limit_) overflow_ = true;
    prev2_ = prev_.kind;
    prev_ = std::move(unit);
    has_prev_ = true;
  }

  const TokenStream& ts_;
  uint32_t indent_;
  bool measuring_ = false;
  uint32_t limit_ = 0;     // when measuring: the widest line that fits
  bool overflow_ = false;  // when measuring: it does not
  bool done_ = false;      // when measuring: the first line has ended
  std::string out_;
  size_t line_start_ = 0;     // where the last line of `out_` starts
  TokenIndex cursor_ = 0;     // the token `step` is at
  int repetition_units_ = 0;  // units after the close of a `$(...)` that may be its operator
  std::vector<Frame> frames_;
  Unit prev_;
  Kind prev2_ = Kind::Other;
  bool has_prev_ = false;
  bool line_break_ = false;
  bool operand_expected_ = true;
};

}  // namespace

std::string pretty_print(const TokenStream& ts, TokenRange range, uint32_t indent) {
  return Printer(ts, indent).run(range);
}

}  // namespace vornix::tool
