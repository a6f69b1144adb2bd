#include "syntax/parser.h"

namespace syntax {

namespace {

bool peek_param_name(const Cursor& c) {
  return c.peek_ident() && !is_keyword(c.stream().text(c.peek()));
}

// `:` not followed by a second `:`.
bool peek_single_colon(const Cursor& c) {
  return c.peek_punct(':') && !c.peek_puncts("::");
}

// GenericParam: OuterAttribute* (LifetimeParam | TypeParam | ConstParam)
// LifetimeParam: Lifetime (`:` LifetimeBounds)?
// TypeParam: IDENT (`:` TypeParamBounds?)? (`=` Type)?
// ConstParam: `const` IDENT `:` Type (`=` (Block | IDENT | `-`? Literal))?
Status parse_generic_param(Parser& p) {
  Cursor& c = p.cursor;
  Vec<Attribute> attrs;
  Status a = parse_outer_attributes(p, attrs);
  if (!a.ok()) return a;
  if (c.peek_lifetime()) {
    c.bump_n(2);
    if (c.eat_punct(':') != kNoToken) return parse_lifetime_bounds(p);
    return ok_status();
  }
  if (c.eat_ident("const") != kNoToken) {
    if (!peek_param_name(c)) return c.error("expected identifier");
    c.bump();
    if (!peek_single_colon(c)) return c.error("expected `:`");
    c.bump();
    auto type = parse_type(p);
    if (!type.ok()) return std::move(type).error();
    if (c.eat_punct('=') == kNoToken) return ok_status();
    if (peek_param_name(c)) {
      auto path = parse_path(p, PathStyle::Expr);
      if (!path.ok()) return std::move(path).error();
      return ok_status();
    }
    auto value = parse_const_arg(p);
    if (!value.ok()) return std::move(value).error();
    return ok_status();
  }
  if (!peek_param_name(c)) {
    Lookahead look(c);
    look.peek_lifetime();
    look.peek_ident("const");
    look.expect("identifier");
    return look.error();
  }
  c.bump();
  if (peek_single_colon(c)) {
    c.bump();
    Status bounds = parse_opt_type_param_bounds(p);
    if (!bounds.ok()) return bounds;
  }
  if (c.eat_punct('=') != kNoToken) {
    auto type = parse_type(p);
    if (!type.ok()) return std::move(type).error();
  }
  return ok_status();
}

// WhereClauseItem: Lifetime `:` LifetimeBounds | ForLifetimes? Type `:` TypeParamBounds?
Status parse_where_item(Parser& p) {
  Cursor& c = p.cursor;
  if (c.peek_lifetime()) {
    c.bump_n(2);
    if (!peek_single_colon(c)) return c.error("expected `:`");
    c.bump();
    return parse_lifetime_bounds(p);
  }
  if (c.peek_ident("for") && c.peek_nth_punct(1, '<')) {
    Status f = parse_for_lifetimes(p);
    if (!f.ok()) return f;
  }
  auto type = parse_type(p);
  if (!type.ok()) return std::move(type).error();
  if (!peek_single_colon(c)) return c.error("expected `:`");
  c.bump();
  return parse_opt_type_param_bounds(p);
}

// A where clause ends at what follows it: the body, `;`, `=` and the like.
bool peek_where_item_start(const Cursor& c) {
  if (c.eof() || c.peek_group(Delimiter::Brace) || c.peek_punct(';') || c.peek_punct('=')) {
    return false;
  }
  return true;
}

}  // namespace

// GenericParams: `<` (GenericParam (`,` GenericParam)* `,`?)? `>`
Result<TokenRange> parse_generic_params(Parser& p) {
  // Bounds lead back here without passing a type: `for<T: for<U: ...> A> B`.
  return p.nest(
      [&]() -> Result<TokenRange> {
        Cursor& c = p.cursor;
        TokenIndex begin = c.pos();
        if (c.eat_punct('<') == kNoToken) return c.error("expected `<`");
        for (;;) {
          if (c.eat_punct('>') != kNoToken) break;
          Status param = parse_generic_param(p);
          if (!param.ok()) return std::move(param).error();
          if (c.eat_punct('>') != kNoToken) break;
          if (c.eat_punct(',') == kNoToken) {
            Lookahead look(c);
            look.peek_punct(',');
            look.peek_punct('>');
            return look.error();
          }
        }
        return p.range_from(begin);
      },
      [&] { return p.too_deep(); });
}

// WhereClause: `where` (WhereClauseItem `,`)* WhereClauseItem?
Result<TokenRange> parse_where_clause(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  if (c.eat_ident("where") == kNoToken) return c.error("expected `where`");
  while (peek_where_item_start(c)) {
    Status item = parse_where_item(p);
    if (!item.ok()) return std::move(item).error();
    if (c.eat_punct(',') == kNoToken) break;
  }
  return p.range_from(begin);
}

// ForLifetimes: `for` GenericParams
Status parse_for_lifetimes(Parser& p) {
  Cursor& c = p.cursor;
  if (c.eat_ident("for") == kNoToken) return c.error("expected `for`");
  auto params = parse_generic_params(p);
  if (!params.ok()) return std::move(params).error();
  return ok_status();
}

}  // namespace syntax
