#include "syntax/parser.h"

namespace syntax {

namespace {

// Whether the group after `pub` reads as a restriction: `(crate)`, `(self)`, `(super)` or
// `(in path)`. Anything else is left alone for the caller (a tuple field's type, say).
bool is_restriction(Parser& p, TokenIndex group) {
  Cursor outer = p.cursor;
  Cursor& c = p.cursor;
  c = outer.enter(group);
  bool matches = false;
  if (c.peek_ident("crate") || c.peek_ident("self") || c.peek_ident("super")) {
    c.bump();
    matches = c.eof();
  } else if (c.eat_ident("in") != kNoToken) {
    auto path = parse_path(p, PathStyle::Mod);
    matches = path.ok() && c.eof();
  }
  p.cursor = outer;
  return matches;
}

}  // namespace

// Visibility: (`pub` (`(` (`crate` | `self` | `super` | `in` SimplePath) `)`)?)?
Result<Visibility> parse_visibility(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  Visibility vis;
  if (c.eat_ident("pub") == kNoToken) {
    vis.range = {begin, begin};
    return vis;
  }
  vis.kind = VisKind::Public;
  if (c.peek_group(Delimiter::Parenthesis) && is_restriction(p, c.peek())) {
    c.bump();
    vis.kind = VisKind::Restricted;
  }
  vis.range = p.range_from(begin);
  return vis;
}

}  // namespace syntax
