/*
 * Reads `#[...]` and `#![...]` attributes from the token stream, singly or as a run of one style.
 * The `read_` functions share a `ParseCtx` that holds the error while they return false; the
 * `parse_` functions make that context from a `Parser` and hand the error back as a result. The
 * two `peek_` tests look ahead without consuming.
 */
#include "syntax/parse_ctx.h"
#include "syntax/parser.h"

namespace syntax {

namespace {

// `#` `!`? `[` Meta `]`
bool read_attribute(ParseCtx& x, AttrStyle style, Attribute& attr) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  attr = Attribute{.style = style, .range = {}, .pound = kNoToken, .bracket = kNoToken, .meta = {}};
  attr.pound = c.eat_punct('#');
  if (attr.pound == kNoToken) return failure_here(x, "expected `#`");
  if (style == AttrStyle::Inner) {
    attr.bang = c.eat_punct('!');
    if (attr.bang == kNoToken) return failure_here(x, "expected `!`");
  }
  if (!c.peek_group(Delimiter::Bracket)) return failure_here(x, "expected square brackets");
  // Taken before `in_group`, which moves the cursor past the group.
  attr.bracket = c.peek();
  if (!in_group(x, [&] { return read_meta(x, attr.meta); })) return false;
  attr.range = x.p.range_from(begin);
  return true;
}

Result<Attribute> parse_attribute(Parser& p, AttrStyle style) {
  ParseCtx x(p);
  Attribute attr;
  if (!read_attribute(x, style, attr)) return std::move(*x.error);
  return attr;
}

}  // namespace

bool peek_outer_attribute(const Cursor& c) {
  // At the end `peek_nth` gives `scope_end()`, which is no token of this scope, so the bound is
  // tested before the stream is asked about that index.
  return c.peek_punct('#') && c.peek_nth(1) < c.scope_end() && c.stream().is_group(c.peek_nth(1)) &&
         c.stream().delimiter(c.peek_nth(1)) == Delimiter::Bracket;
}

bool peek_inner_attribute(const Cursor& c) {
  return c.peek_punct('#') && c.peek_nth_punct(1, '!') && c.peek_nth(2) < c.scope_end() &&
         c.stream().is_group(c.peek_nth(2)) &&
         c.stream().delimiter(c.peek_nth(2)) == Delimiter::Bracket;
}

namespace {

// The attributes of one style at the cursor. A `#` followed by `!` starts an inner attribute,
// any other `#` an outer one; a malformed one is an error here rather than a surprise for
// whatever parses next.
bool read_attributes(ParseCtx& x, AttrStyle style, Vec<Attribute>& out) {
  const bool inner = style == AttrStyle::Inner;
  // With `#[a] #![b]`, an outer run takes the first and stops at the second without an error. A
  // lone `#` counts as outer and fails in `read_attribute`.
  while (x.c.peek_punct('#') && x.c.peek_nth_punct(1, '!') == inner) {
    Attribute attr;
    if (!read_attribute(x, style, attr)) return false;
    out.push_back(attr);
  }
  return true;
}

}  // namespace

bool read_outer_attributes(ParseCtx& x, Vec<Attribute>& out) {
  return read_attributes(x, AttrStyle::Outer, out);
}

bool read_inner_attributes(ParseCtx& x, Vec<Attribute>& out) {
  return read_attributes(x, AttrStyle::Inner, out);
}

Result<Attribute> parse_outer_attribute(Parser& p) {
  return parse_attribute(p, AttrStyle::Outer);
}

Result<Attribute> parse_inner_attribute(Parser& p) {
  return parse_attribute(p, AttrStyle::Inner);
}

Status parse_outer_attributes(Parser& p, Vec<Attribute>& out) {
  ParseCtx x(p);
  // The bool can be dropped because `status_of` takes the outcome from the context.
  read_outer_attributes(x, out);
  return status_of(x);
}

Status parse_inner_attributes(Parser& p, Vec<Attribute>& out) {
  ParseCtx x(p);
  read_inner_attributes(x, out);
  return status_of(x);
}

}  // namespace syntax
