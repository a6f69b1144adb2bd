/*
 * Builds and copies token trees in flat storage. Tokens refer to their text and delimiter spans by
 * position in the stream's own tables, so every copy between streams must add the text or spans
 * here and rewrite those positions. Group ends are token indices and must move along with the
 * tokens. A group is opened with a provisional end, which `close_group` sets once its content has
 * been pushed.
 */
#include "syntax/token_stream.h"

namespace syntax {

bool TokenStream::is_raw_ident(TokenIndex i) const {
  if (!is_ident(i)) return false;
  TextView t = text(i);
  return t.size() > 2 && t[0] == 'r' && t[1] == '#';
}

// Steps over each group as a whole: `a (b c) d` is five flat tokens but three trees.
uint32_t TokenStream::count_trees(TokenIndex begin, TokenIndex end) const {
  uint32_t n = 0;
  for (TokenIndex i = begin; i < end; i = next_tree(i)) ++n;
  return n;
}

namespace {

// Room for `extra` more tokens, growing geometrically from a size that most streams built by
// the macros fit in: a stream grown by many short appends and pushes is copied a logarithmic
// number of times, never once per append.
void make_room(Vec<Token>& tokens, size_t extra) {
  size_t need = tokens.size() + extra;
  if (need <= tokens.capacity()) return;
  // With 32 tokens in a capacity of 32, one more reserves 64, while 100 more reserve the 132
  // needed.
  size_t doubled = 2 * tokens.capacity();
  if (doubled < 32) doubled = 32;
  tokens.reserve(need > doubled ? need : doubled);
}

}  // namespace

uint32_t TokenStream::add_text(TextView text) {
  auto offset = static_cast<uint32_t>(text_.size());
  text_.append(text);
  return offset;
}

void TokenStream::push_leaf(TokenKind kind, uint8_t flags, char ch, TextView text, Span span) {
  Token t{};
  t.kind = kind;
  t.flags = flags;
  t.ch = ch;
  t.text = {add_text(text), static_cast<uint32_t>(text.size())};
  t.origin = 0;
  t.span = span;
  make_room(tokens_, 1);
  tokens_.push_back(t);
}

void TokenStream::push_ident(TextView text, Span span) {
  push_leaf(TokenKind::Ident, 0, 0, text, span);
}

void TokenStream::push_punct(char ch, Spacing spacing, Span span) {
  Token t{};
  t.kind = TokenKind::Punct;
  t.flags = static_cast<uint8_t>(spacing);
  t.ch = ch;
  t.span = span;
  make_room(tokens_, 1);
  tokens_.push_back(t);
}

void TokenStream::push_literal(TextView source_text, Span span) {
  push_leaf(TokenKind::Literal, static_cast<uint8_t>(LiteralForm::Source), 0, source_text, span);
}

void TokenStream::push_string_value(TextView value, Span span) {
  push_leaf(TokenKind::Literal, static_cast<uint8_t>(LiteralForm::StringValue), 0, value, span);
}

TokenIndex TokenStream::open_group(Delimiter delimiter, Span whole, Span open, Span close) {
  Token t{};
  t.kind = TokenKind::Group;
  t.flags = static_cast<uint8_t>(delimiter);
  // Until `close_group` runs, the end lies just after this entry, as for an empty group.
  t.group = {size() + 1, static_cast<uint32_t>(group_spans_.size())};
  t.span = whole;
  group_spans_.push_back({open, close});
  make_room(tokens_, 1);
  tokens_.push_back(t);
  return size() - 1;
}

// Inner groups must be closed before outer ones, or the recorded ranges would not nest.
void TokenStream::close_group(TokenIndex group) {
  tokens_[group].group.end = size();
}

void TokenStream::append_range(const TokenStream& from, TokenIndex begin, TokenIndex end) {
  append_range_except(from, {begin, end}, {});
}

// An empty `removed` means that nothing is left out; otherwise it must have an entry for every
// token of the range.
void TokenStream::append_range_except(const TokenStream& from, TokenRange range,
                                      const Vec<bool>& removed) {
  const bool removing = !removed.empty();
  // removed_before[k]: removed tokens in [range.begin, range.begin + k).
  Vec<uint32_t> removed_before;
  if (removing) {
    // Running counts make the test for lost content constant-time. Flags 0, 1, 0, 1 give counts 0,
    // 0, 1, 1, 2; a group at 0 ending at 3 compares entries 3 and 1, finds 1 against 0, and so
    // loses content.
    removed_before.resize(range.end - range.begin + 1, 0);
    for (TokenIndex k = range.begin; k < range.end; ++k) {
      removed_before[k - range.begin + 1] = removed_before[k - range.begin] + (removed[k] ? 1 : 0);
    }
  }
  auto loses_content = [&](TokenIndex group, TokenIndex group_end) {
    return removing &&
           removed_before[group_end - range.begin] != removed_before[group + 1 - range.begin];
  };

  // Groups rebuilt because they lost content, innermost last; explicit so that nesting depth
  // costs heap, not stack.
  struct Open {
    TokenIndex input_end;
    TokenIndex output_group;
  };
  Vec<Open> open;
  make_room(tokens_, range.end - range.begin);

  TokenIndex i = range.begin;
  while (true) {
    // Runs before the end test, so that rebuilt groups ending at `range.end` are closed too.
    while (!open.empty() && open.back().input_end == i) {
      close_group(open.back().output_group);
      open.pop_back();
    }
    if (i >= range.end) break;
    const Token t = from.tokens_[i];
    if (removing && removed[i]) {
      // Removing a group takes its whole content with it, whatever the flags inside say.
      i = from.next_tree(i);
      continue;
    }
    if (t.kind != TokenKind::Group) {
      Token copy = t;
      // The old offset points into the text of `from`, so the bytes are added here and the offset
      // replaced.
      if (t.kind != TokenKind::Punct) copy.text.offset = add_text(from.text(i));
      tokens_.push_back(copy);
      ++i;
      continue;
    }
    TokenIndex group_end = t.group.end;
    if (group_end > range.end) {
      // Only a group without delimiters can straddle the end: read through it.
      ++i;
      continue;
    }
    if (loses_content(i, group_end)) {
      const GroupSpans& gs = from.group_spans_[t.group.span_index];
      // `open_group` leaves the origin at 0, as the group no longer matches its input tree. The
      // loop then goes through the content, and the end is set when `i` reaches `group_end`.
      TokenIndex g = open_group(from.delimiter(i), t.span, gs.open, gs.close);
      open.push_back({group_end, g});
      ++i;
      continue;
    }
    // Whole subtree, unchanged: one pass with a constant index shift.
    const uint32_t shift = size() - i;
    // `shift` wraps when the output is shorter than `i`, and the addition wraps back: with size 2
    // and `i` 10, an end of 14 becomes 6.
    for (TokenIndex k = i; k < group_end; ++k) {
      Token copy = from.tokens_[k];
      if (copy.kind == TokenKind::Group) {
        copy.group.end += shift;
        copy.group.span_index = static_cast<uint32_t>(group_spans_.size());
        // Reads the index from the source token again, because the one in `copy` has just been
        // overwritten.
        group_spans_.push_back(from.group_spans_[from.tokens_[k].group.span_index]);
      } else if (copy.kind != TokenKind::Punct) {
        copy.text.offset = add_text(from.text(k));
      }
      tokens_.push_back(copy);
    }
    i = group_end;
  }
}

void TokenStream::respan_all(Span span) {
  for (Token& t : tokens_) {
    t.span = span;
    // An origin left in place would still stand for the input tree with its old spans.
    t.origin = 0;
  }
  for (GroupSpans& g : group_spans_) g = {span, span};
}

void TokenStream::clear_origins() {
  for (Token& t : tokens_) t.origin = 0;
}

}  // namespace syntax
