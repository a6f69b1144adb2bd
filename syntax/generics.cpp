#include "syntax/parse_ctx.h"
#include "syntax/parser.h"

namespace syntax {

namespace {

bool peek_param_name(const Cursor& c) {
  // `_` counts as a keyword, so it is no parameter name; a raw name such as `r#fn` is one, since
  // its text keeps the `r#` and matches no keyword.
  return c.peek_ident() && !is_keyword(c.stream().text(c.peek()));
}

// `:` not followed by a second `:`.
bool peek_single_colon(const Cursor& c) {
  return c.peek_punct(':') && !c.peek_puncts("::");
}

// LifetimeBounds: (Lifetime `+`)* Lifetime?
void read_lifetime_bounds(Cursor& c) {
  while (c.peek_lifetime()) {
    c.bump_n(2);
    if (c.eat_punct('+') == kNoToken) break;
  }
}

// GenericParam: OuterAttribute* (LifetimeParam | TypeParam | ConstParam)
// LifetimeParam: Lifetime (`:` LifetimeBounds)?
// TypeParam: IDENT (`:` TypeParamBounds?)? (`=` Type)?
// ConstParam: `const` IDENT `:` Type (`=` (Block | IDENT | `-`? Literal))?
bool read_generic_param(ParseCtx& x) {
  Cursor& c = x.c;
  if (!sub_outer_attrs(x)) return false;
  if (c.peek_lifetime()) {
    c.bump_n(2);
    if (c.eat_punct(':') != kNoToken) read_lifetime_bounds(c);
    return true;
  }
  if (c.eat_ident("const") != kNoToken) {
    if (!peek_param_name(c)) return failure_here(x, "expected identifier");
    c.bump();
    if (!peek_single_colon(c)) return failure_here(x, "expected `:`");
    c.bump();
    if (read_type(x) == kNoNode) return false;
    if (c.eat_punct('=') == kNoToken) return true;
    if (peek_param_name(c)) return read_path(x, PathStyle::Expr) != kNoNode;
    return read_const_arg(x) != kNoNode;
  }
  if (!peek_param_name(c)) {
    Lookahead look(c);
    look.peek_lifetime();
    look.peek_ident("const");
    look.expect("identifier");
    return failure(x, look.error());
  }
  c.bump();
  if (peek_single_colon(c)) {
    c.bump();
    if (!read_opt_type_param_bounds(x)) return false;
  }
  return c.eat_punct('=') == kNoToken || read_type(x) != kNoNode;
}

// WhereClauseItem: Lifetime `:` LifetimeBounds | ForLifetimes? Type `:` TypeParamBounds?
bool read_where_item(ParseCtx& x) {
  Cursor& c = x.c;
  if (c.peek_lifetime()) {
    c.bump_n(2);
    if (!peek_single_colon(c)) return failure_here(x, "expected `:`");
    c.bump();
    read_lifetime_bounds(c);
    return true;
  }
  if (c.peek_ident("for") && c.peek_nth_punct(1, '<') && !read_for_lifetimes(x)) return false;
  if (read_type(x) == kNoNode) return false;
  if (!peek_single_colon(c)) return failure_here(x, "expected `:`");
  c.bump();
  return read_opt_type_param_bounds(x);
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
bool read_generic_params(ParseCtx& x, TokenRange& range) {
  // Bounds lead back here without passing a type: `for<T: for<U: ...> A> B`.
  return x.p.nest(
      [&]() -> bool {
        Cursor& c = x.c;
        TokenIndex begin = c.pos();
        if (c.eat_punct('<') == kNoToken) return failure_here(x, "expected `<`");
        for (;;) {
          if (c.eat_punct('>') != kNoToken) break;
          if (!read_generic_param(x)) return false;
          if (c.eat_punct('>') != kNoToken) break;
          if (c.eat_punct(',') == kNoToken) {
            Lookahead look(c);
            look.peek_punct(',');
            look.peek_punct('>');
            return failure(x, look.error());
          }
        }
        range = x.p.range_from(begin);
        return true;
      },
      [&]() -> bool { return failure(x, x.p.too_deep()); });
}

// WhereClause: `where` (WhereClauseItem `,`)* WhereClauseItem?
bool read_where_clause(ParseCtx& x, TokenRange& range) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  if (c.eat_ident("where") == kNoToken) return failure_here(x, "expected `where`");
  while (peek_where_item_start(c)) {
    if (!read_where_item(x)) return false;
    if (c.eat_punct(',') == kNoToken) break;
  }
  range = x.p.range_from(begin);
  return true;
}

// ForLifetimes: `for` GenericParams
bool read_for_lifetimes(ParseCtx& x) {
  if (x.c.eat_ident("for") == kNoToken) return failure_here(x, "expected `for`");
  TokenRange params;
  return read_generic_params(x, params);
}

Result<TokenRange> parse_generic_params(Parser& p) {
  ParseCtx x(p);
  TokenRange range;
  read_generic_params(x, range);
  return result_of(x, range);
}

Result<TokenRange> parse_where_clause(Parser& p) {
  ParseCtx x(p);
  TokenRange range;
  read_where_clause(x, range);
  return result_of(x, range);
}

}  // namespace syntax
