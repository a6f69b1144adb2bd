/*
 * Reads attributes into Attribute records by moving the parser's shared cursor. The two list
 * functions loop while the next tokens begin an attribute of their style, and each pass goes
 * through parse_attribute, which checks the punctuation and the bracket and leaves the content to
 * parse_meta. The first failure ends the loop and is returned, with the attributes read before it
 * still in `out`.
 */
#include "syntax/parser.h"

namespace syntax {

namespace {

// `#` `!`? `[` Meta `]`
Result<Attribute> parse_attribute(Parser& p, AttrStyle style) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  Attribute attr{.style = style, .range = {}, .pound = kNoToken, .bracket = kNoToken, .meta = {}};
  attr.pound = c.eat_punct('#');
  if (attr.pound == kNoToken) return c.error("expected `#`");
  if (style == AttrStyle::Inner) {
    attr.bang = c.eat_punct('!');
    if (attr.bang == kNoToken) return c.error("expected `!`");
  }
  if (!c.peek_group(Delimiter::Bracket)) return c.error("expected square brackets");
  // pos() could still name an invisible group in front of the bracket, so the index comes from
  // peek().
  attr.bracket = c.peek();
  auto meta = p.in_group(attr.bracket, [&] { return parse_meta(p); });
  if (!meta.ok()) return std::move(meta).error();
  attr.meta = *meta;
  attr.range = p.range_from(begin);
  return attr;
}

}  // namespace

bool peek_outer_attribute(const Cursor& c) {
  // peek_nth() gives scope_end() when too few tokens are left, so the bound is tested before the
  // stream is asked about that index.
  return c.peek_punct('#') && c.peek_nth(1) < c.scope_end() && c.stream().is_group(c.peek_nth(1)) &&
         c.stream().delimiter(c.peek_nth(1)) == Delimiter::Bracket;
}

bool peek_inner_attribute(const Cursor& c) {
  return c.peek_punct('#') && c.peek_nth_punct(1, '!') && c.peek_nth(2) < c.scope_end() &&
         c.stream().is_group(c.peek_nth(2)) &&
         c.stream().delimiter(c.peek_nth(2)) == Delimiter::Bracket;
}

Result<Attribute> parse_outer_attribute(Parser& p) {
  return parse_attribute(p, AttrStyle::Outer);
}

Result<Attribute> parse_inner_attribute(Parser& p) {
  return parse_attribute(p, AttrStyle::Inner);
}

Status parse_outer_attributes(Parser& p, Vec<Attribute>& out) {
  // A `#` that is not followed by `!` starts an outer attribute; a malformed one is an error
  // here rather than a surprise for whatever parses next.
  while (p.cursor.peek_punct('#') && !p.cursor.peek_nth_punct(1, '!')) {
    auto attr = parse_outer_attribute(p);
    if (!attr.ok()) return std::move(attr).error();
    out.push_back(*attr);
  }
  return ok_status();
}

Status parse_inner_attributes(Parser& p, Vec<Attribute>& out) {
  // Given `#![a] #[b]`, this takes the first and stops at the second `#`, leaving it for
  // parse_outer_attributes.
  while (p.cursor.peek_punct('#') && p.cursor.peek_nth_punct(1, '!')) {
    auto attr = parse_inner_attribute(p);
    if (!attr.ok()) return std::move(attr).error();
    out.push_back(*attr);
  }
  return ok_status();
}

}  // namespace syntax
