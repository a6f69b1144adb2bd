#include "syntax/parser.h"

namespace syntax {

namespace {

bool is_segment_keyword(TextView w) {
  return is_path_keyword(w);
}

// The next token can be a path segment: an identifier that is no keyword, or a path keyword.
bool peek_segment(const Cursor& c) {
  if (!c.peek_ident()) return false;
  TextView w = c.stream().text(c.peek());
  return !is_keyword(w) || is_segment_keyword(w);
}

// `::` that goes on to another segment (not `::<`, not `::(`).
bool peek_path_sep(const Cursor& c) {
  return c.peek_puncts("::");
}

// `ident =` or `ident:` (not `==`, `=>`, `::`): an associated item binding or constraint.
bool peek_binding_op(const Cursor& c, uint32_t n) {
  if (c.peek_nth_punct(n, '=')) {
    TokenIndex eq = c.peek_nth(n);
    if (c.stream().spacing(eq) != Spacing::Joint) return true;
    return !c.peek_nth_punct(n + 1, '=') && !c.peek_nth_punct(n + 1, '>');
  }
  if (c.peek_nth_punct(n, ':')) {
    TokenIndex colon = c.peek_nth(n);
    return c.stream().spacing(colon) != Spacing::Joint || !c.peek_nth_punct(n + 1, ':');
  }
  return false;
}

// GenericArgsBinding: IDENT GenericArgs? `=` Type | IDENT `=` Const
// GenericArgsBounds: IDENT GenericArgs? `:` TypeParamBounds      (the name is already read)
VORNIX_NOINLINE Result<GenericArg> parse_binding(Parser& p, TokenIndex ident, TokenIndex begin) {
  Cursor& c = p.cursor;
  GenericArg arg{GenericArgKind::Constraint, {}, ident};
  if (c.eat_punct(':') != kNoToken) {
    Status bounds = parse_opt_type_param_bounds(p);
    if (!bounds.ok()) return std::move(bounds).error();
  } else {
    c.bump();  // `=`
    if (c.peek_literal() || c.peek_punct('-') || c.peek_group(Delimiter::Brace)) {
      auto expr = parse_const_arg(p);
      if (!expr.ok()) return std::move(expr).error();
      arg.kind = GenericArgKind::AssocConst;
      arg.expr = *expr;
    } else {
      auto type = parse_type(p);
      if (!type.ok()) return std::move(type).error();
      arg.kind = GenericArgKind::AssocType;
      arg.type = *type;
    }
  }
  arg.range = p.range_from(begin);
  return arg;
}

// GenericArg: Lifetime | Type | GenericArgsConst | GenericArgsBinding | GenericArgsBounds
VORNIX_NOINLINE Result<GenericArg> parse_generic_arg(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  GenericArg arg{GenericArgKind::Type, {}};
  if (c.peek_lifetime()) {
    c.bump_n(2);
    arg.kind = GenericArgKind::Lifetime;
    arg.range = p.range_from(begin);
    return arg;
  }
  if (c.peek_literal() || c.peek_punct('-') || c.peek_group(Delimiter::Brace) ||
      c.peek_ident("true") || c.peek_ident("false")) {
    auto expr = parse_const_arg(p);
    if (!expr.ok()) return std::move(expr).error();
    arg.kind = GenericArgKind::Const;
    arg.expr = *expr;
    arg.range = p.range_from(begin);
    return arg;
  }
  auto type = parse_type(p);
  if (!type.ok()) return std::move(type).error();
  // `Item = T`, `Item<'a>: Bound`: read as a type first, which keeps the reading linear, and
  // turned into a binding when `=` or `:` follows a lone segment.
  if (peek_binding_op(c, 0)) {
    const TypeNode& t = p.ast.types[*type];
    const PathNode* path = t.kind == TypeKind::Path ? &p.ast.paths[t.path] : nullptr;
    if (path == nullptr || path->qself != kNoNode || path->leading_colon ||
        path->segments.size() != 1 ||
        (path->segments[0].args != kNoNode &&
         p.ast.generic_args[path->segments[0].args].parenthesized)) {
      return c.error("expected one of: `,`, `>`");
    }
    return parse_binding(p, path->segments[0].ident, begin);
  }
  arg.type = *type;
  arg.range = p.range_from(begin);
  return arg;
}

// ParenthesizedArgs: `(` (Type (`,` Type)* `,`?)? `)` (`->` TypeNoBounds)?
VORNIX_NOINLINE Result<GenericArgsId> parse_parenthesized_args(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  GenericArgsNode node;
  node.parenthesized = true;
  Status inputs = p.in_group(c.peek(), [&]() -> Status {
    while (!c.eof()) {
      auto type = parse_type(p);
      if (!type.ok()) return std::move(type).error();
      node.inputs.push_back(*type);
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) return c.error("expected `,`");
    }
    return ok_status();
  });
  if (!inputs.ok()) return std::move(inputs).error();
  if (c.eat_puncts("->") != kNoToken) {
    auto output = parse_type_no_bounds(p);
    if (!output.ok()) return std::move(output).error();
    node.output = *output;
  }
  node.range = p.range_from(begin);
  return p.ast.generic_args.add(std::move(node));
}

// QualifiedPathType: `<` Type (`as` TypePath)? `>`, then `::` and the segments.
VORNIX_NOINLINE Status parse_qself(Parser& p, PathId id) {
  Cursor& c = p.cursor;
  c.bump();  // `<`
  auto self_type = parse_type(p);
  if (!self_type.ok()) return std::move(self_type).error();
  p.ast.paths[id].qself = *self_type;
  bool trait = false;
  if (c.eat_ident("as") != kNoToken) {
    auto path = parse_path(p, PathStyle::Type);
    if (!path.ok()) return std::move(path).error();
    // The trait's segments come first; they are moved out of the node they were read into.
    PathNode& t = p.ast.paths[*path];
    PathNode& q = p.ast.paths[id];
    q.leading_colon = t.leading_colon;
    q.segments = std::move(t.segments);
    q.qself_position = static_cast<uint32_t>(q.segments.size());
    trait = true;
  }
  if (c.eat_punct('>') == kNoToken) {
    Lookahead look(c);
    if (!trait) look.peek_ident("as");
    look.peek_punct('>');
    return look.error();
  }
  if (!peek_path_sep(c)) return c.error("expected `::`");
  return ok_status();
}

VORNIX_COLD MacroError expected_comma_or_close(const Cursor& c) {
  Lookahead look(c);
  look.peek_punct(',');
  look.peek_punct('>');
  return look.error();
}

VORNIX_COLD MacroError keyword_segment_error(const TokenStream& ts, TokenIndex ident) {
  return MacroError::at_span(ts.span(ident),
                             concat({"expected identifier, found keyword `", ts.text(ident), "`"}));
}

// The arguments of the segment just read, where the style lets it have them; kNoNode for none.
VORNIX_NOINLINE Result<GenericArgsId> parse_segment_args(Parser& p, PathStyle style) {
  Cursor& c = p.cursor;
  bool turbofish = c.peek_puncts("::") && c.peek_nth_punct(2, '<');
  if (style == PathStyle::Type) {
    // `<=` is a comparison after a type, as in `x as usize <= y`.
    if (c.peek_punct('<') && !c.peek_puncts("<=")) return parse_generic_args(p);
    if (c.peek_group(Delimiter::Parenthesis)) return parse_parenthesized_args(p);
  }
  if (style != PathStyle::Mod && turbofish) {
    c.bump_n(2);
    return parse_generic_args(p);
  }
  return GenericArgsId(kNoNode);
}

}  // namespace

bool peek_path_start(const Cursor& c) {
  return c.peek_puncts("::") || c.peek_punct('<') || peek_segment(c);
}

// Path: `::`? PathSegment (`::` PathSegment)*   |  QualifiedPath
// PathSegment: PathIdentSegment (`::`? GenericArgs | ParenthesizedArgs)?
Result<PathId> parse_path(Parser& p, PathStyle style) {
  // No level of its own: every way back into a path goes through a type or an expression.
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  // The node goes into the arena first and is filled in by index: no copy of it lives in the
  // frames of deeply nested paths.
  PathId id = p.ast.paths.add(PathNode{});
  bool qualified = style != PathStyle::Mod && c.peek_punct('<');
  if (qualified) {
    Status q = parse_qself(p, id);
    if (!q.ok()) return std::move(q).error();
    c.bump_n(2);
  } else if (c.eat_puncts("::") != kNoToken) {
    p.ast.paths[id].leading_colon = true;
  }
  const TokenStream& ts = c.stream();
  // Keywords may only lead a path: `crate`, `self`, `Self` and `super` first, and `super` after
  // a run of `self`/`super`.
  bool keywords_so_far = !p.ast.paths[id].leading_colon && !qualified;
  bool first = true;
  for (;;) {
    if (!c.peek_ident()) return c.error("expected identifier");
    TokenIndex ident = c.peek();
    TextView w = ts.text(ident);
    if (is_keyword(w)) {
      bool allowed =
          is_segment_keyword(w) && (first ? keywords_so_far : keywords_so_far && w == "super");
      if (!allowed) return keyword_segment_error(ts, ident);
    }
    if (w != "self" && w != "super") keywords_so_far = false;
    c.bump();
    first = false;
    auto args = parse_segment_args(p, style);
    if (!args.ok()) return std::move(args).error();
    p.ast.paths[id].segments.push_back(PathSegment{ident, *args});
    if (!peek_path_sep(c)) break;
    // `a::{...}` and `a::*` belong to use trees, not paths: leave the `::` to the caller.
    TokenIndex after = c.peek_nth(2);
    if (after == c.scope_end() || !ts.is_ident(after)) {
      if (style == PathStyle::Expr || style == PathStyle::Mod) break;
      c.bump_n(2);
      return c.error("expected identifier");
    }
    c.bump_n(2);
  }
  p.ast.paths[id].range = p.range_from(begin);
  return id;
}

// GenericArgs: `<` (GenericArg (`,` GenericArg)* `,`?)? `>`
Result<GenericArgsId> parse_generic_args(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  if (c.eat_punct('<') == kNoToken) return c.error("expected `<`");
  GenericArgsId id = p.ast.generic_args.add(GenericArgsNode{});
  for (;;) {
    if (c.eat_punct('>') != kNoToken) break;
    auto arg = parse_generic_arg(p);
    if (!arg.ok()) return std::move(arg).error();
    p.ast.generic_args[id].args.push_back(*arg);
    if (c.eat_punct('>') != kNoToken) break;
    if (c.eat_punct(',') == kNoToken) return expected_comma_or_close(c);
  }
  p.ast.generic_args[id].range = p.range_from(begin);
  return id;
}

// GenericArgsConst: BlockExpression | LiteralExpression | `-` LiteralExpression | `true` | `false`
Result<ExprId> parse_const_arg(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  if (c.peek_group(Delimiter::Brace)) return parse_block(p);
  ExprNode node{ExprKind::Lit, {}};
  if (c.eat_punct('-') != kNoToken) {
    if (!c.peek_literal()) return c.error("expected literal");
    node.kind = ExprKind::Other;
    c.bump();
  } else if (c.peek_literal() || c.peek_ident("true") || c.peek_ident("false")) {
    node.lit = c.bump();
  } else {
    Lookahead look(c);
    look.peek_literal();
    look.peek_group(Delimiter::Brace);
    return look.error();
  }
  node.range = p.range_from(begin);
  return p.ast.exprs.add(node);
}

}  // namespace syntax
