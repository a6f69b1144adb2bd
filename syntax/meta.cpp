/*
 * Reads meta items such as `a::b`, `a(...)` and `a = expr` from the parser's cursor. `read_meta`
 * returns false on failure and leaves the error in the `ParseCtx`, from which the two parse
 * functions move it into their `Result`.
 */
#include "syntax/parse_ctx.h"
#include "syntax/parser.h"

namespace syntax {

namespace {

// SimplePath of a meta item: `::`? IDENT (`::` IDENT)*, where any identifier counts, keywords
// included (`#[unsafe(no_mangle)]`, the `crate = ...` argument).
PathId read_meta_path(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  PathNode path;
  path.leading_colon = c.eat_puncts("::") != kNoToken;
  for (;;) {
    if (!c.peek_ident()) return failure_here(x, "expected identifier");
    path.segments.push_back(PathSegment{c.bump(), kNoNode});
    // Only peeked at, so a path like `a::` goes round again and fails for want of an identifier.
    if (!c.peek_puncts("::")) break;
    c.bump_n(2);
  }
  path.range = x.p.range_from(begin);
  return x.p.ast.paths.add(std::move(path));
}

}  // namespace

// Meta: Path | Path DelimitedGroup | Path `=` Expr
bool read_meta(ParseCtx& x, Meta& meta) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  meta = Meta{MetaKind::Path, {}, read_meta_path(x)};
  if (meta.path == kNoNode) return false;
  if (c.peek_group(Delimiter::Parenthesis) || c.peek_group(Delimiter::Bracket) ||
      c.peek_group(Delimiter::Brace)) {
    meta.kind = MetaKind::List;
    // The group is taken as one tree, its contents unread.
    meta.group = c.bump();
  } else if (c.peek_punct('=') && !c.peek_puncts("==") && !c.peek_puncts("=>")) {
    // With `==` or `=>` the item ends as a plain path and the operator stays unread for the
    // caller.
    meta.kind = MetaKind::NameValue;
    meta.eq = c.bump();
    meta.value = read_expr(x);
    if (meta.value == kNoNode) return false;
  }
  meta.range = x.p.range_from(begin);
  return true;
}

Result<Meta> parse_meta(Parser& p) {
  ParseCtx x(p);
  Meta meta;
  if (!read_meta(x, meta)) return std::move(*x.error);
  return meta;
}

// MetaList: (Meta (`,` Meta)* `,`?)?   -- the whole input
Result<Vec<Meta>> parse_meta_list(Parser& p) {
  ParseCtx x(p);
  Cursor& c = p.cursor;
  Vec<Meta> list;
  while (!c.eof()) {
    Meta meta;
    if (!read_meta(x, meta)) return std::move(*x.error);
    list.push_back(meta);
    // The last item needs no comma; after a trailing one, as in `a, b,`, the loop condition ends
    // the list.
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) return c.error("expected `,`");
  }
  return list;
}

}  // namespace syntax
