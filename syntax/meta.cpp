#include "syntax/parser.h"

namespace syntax {

namespace {

// SimplePath of a meta item: `::`? IDENT (`::` IDENT)*, where any identifier counts, keywords
// included (`#[unsafe(no_mangle)]`, the `crate = ...` argument).
Result<PathId> parse_meta_path(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  PathNode path;
  path.leading_colon = c.eat_puncts("::") != kNoToken;
  for (;;) {
    if (!c.peek_ident()) return c.error("expected identifier");
    path.segments.push_back(PathSegment{c.bump(), kNoNode});
    if (!c.peek_puncts("::")) break;
    c.bump_n(2);
  }
  path.range = p.range_from(begin);
  return p.ast.paths.add(std::move(path));
}

}  // namespace

// Meta: Path | Path DelimitedGroup | Path `=` Expr
Result<Meta> parse_meta(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  auto path = parse_meta_path(p);
  if (!path.ok()) return std::move(path).error();
  Meta meta{MetaKind::Path, {}, *path};
  if (c.peek_group(Delimiter::Parenthesis) || c.peek_group(Delimiter::Bracket) ||
      c.peek_group(Delimiter::Brace)) {
    meta.kind = MetaKind::List;
    meta.group = c.bump();
  } else if (c.peek_punct('=') && !c.peek_puncts("==") && !c.peek_puncts("=>")) {
    meta.kind = MetaKind::NameValue;
    meta.eq = c.bump();
    auto value = parse_expr(p);
    if (!value.ok()) return std::move(value).error();
    meta.value = *value;
  }
  meta.range = p.range_from(begin);
  return meta;
}

// MetaList: (Meta (`,` Meta)* `,`?)?   -- the whole input
Result<Vec<Meta>> parse_meta_list(Parser& p) {
  Cursor& c = p.cursor;
  Vec<Meta> list;
  while (!c.eof()) {
    auto meta = parse_meta(p);
    if (!meta.ok()) return std::move(meta).error();
    list.push_back(*meta);
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) return c.error("expected `,`");
  }
  return list;
}

}  // namespace syntax
