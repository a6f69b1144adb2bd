#include "syntax/parse_ctx.h"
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
VORNIX_NOINLINE bool read_binding(ParseCtx& x, TokenIndex ident, TokenIndex begin,
                                  GenericArg& arg) {
  Cursor& c = x.c;
  arg = GenericArg{GenericArgKind::Constraint, {}, ident};
  if (c.eat_punct(':') != kNoToken) {
    if (!read_opt_type_param_bounds(x)) return false;
  } else {
    c.bump();  // `=`
    if (c.peek_literal() || c.peek_punct('-') || c.peek_group(Delimiter::Brace)) {
      arg.kind = GenericArgKind::AssocConst;
      arg.expr = read_const_arg(x);
      if (arg.expr == kNoNode) return false;
    } else {
      arg.kind = GenericArgKind::AssocType;
      arg.type = read_type(x);
      if (arg.type == kNoNode) return false;
    }
  }
  arg.range = x.p.range_from(begin);
  return true;
}

// GenericArg: Lifetime | Type | GenericArgsConst | GenericArgsBinding | GenericArgsBounds
VORNIX_NOINLINE bool read_generic_arg(ParseCtx& x, GenericArg& arg) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  arg = GenericArg{GenericArgKind::Type, {}};
  if (c.peek_lifetime()) {
    c.bump_n(2);
    arg.kind = GenericArgKind::Lifetime;
  } else if (c.peek_literal() || c.peek_punct('-') || c.peek_group(Delimiter::Brace) ||
             c.peek_ident("true") || c.peek_ident("false")) {
    arg.kind = GenericArgKind::Const;
    arg.expr = read_const_arg(x);
    if (arg.expr == kNoNode) return false;
  } else {
    arg.type = read_type(x);
    if (arg.type == kNoNode) return false;
    // `Item = T`, `Item<'a>: Bound`: read as a type first, which keeps the reading linear, and
    // turned into a binding when `=` or `:` follows a lone segment.
    if (peek_binding_op(c, 0)) {
      const TypeNode& t = x.p.ast.types[arg.type];
      const PathNode* path = t.kind == TypeKind::Path ? &x.p.ast.paths[t.path] : nullptr;
      if (path == nullptr || path->qself != kNoNode || path->leading_colon ||
          path->segments.size() != 1 ||
          (path->segments[0].args != kNoNode &&
           x.p.ast.generic_args[path->segments[0].args].parenthesized)) {
        return failure_here(x, "expected one of: `,`, `>`");
      }
      return read_binding(x, path->segments[0].ident, begin, arg);
    }
  }
  arg.range = x.p.range_from(begin);
  return true;
}

// ParenthesizedArgs: `(` (Type (`,` Type)* `,`?)? `)` (`->` TypeNoBounds)?
VORNIX_NOINLINE GenericArgsId read_parenthesized_args(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  GenericArgsNode node;
  node.parenthesized = true;
  bool inputs = in_group(x, [&]() -> bool {
    while (!c.eof()) {
      TypeId type = read_type(x);
      if (type == kNoNode) return false;
      node.inputs.push_back(type);
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) return failure_here(x, "expected `,`");
    }
    return true;
  });
  if (!inputs) return kNoNode;
  if (c.eat_puncts("->") != kNoToken) {
    node.output = read_type_no_bounds(x);
    if (node.output == kNoNode) return kNoNode;
  }
  node.range = x.p.range_from(begin);
  return x.p.ast.generic_args.add(std::move(node));
}

// QualifiedPathType: `<` Type (`as` TypePath)? `>`, then `::` and the segments.
VORNIX_NOINLINE bool read_qself(ParseCtx& x, PathId id) {
  Cursor& c = x.c;
  c.bump();  // `<`
  TypeId self_type = read_type(x);
  if (self_type == kNoNode) return false;
  x.p.ast.paths[id].qself = self_type;
  bool trait = false;
  if (c.eat_ident("as") != kNoToken) {
    PathId path = read_path(x, PathStyle::Type);
    if (path == kNoNode) return false;
    // The trait's segments come first; they are moved out of the node they were read into.
    PathNode& t = x.p.ast.paths[path];
    PathNode& q = x.p.ast.paths[id];
    q.leading_colon = t.leading_colon;
    q.segments = std::move(t.segments);
    q.qself_position = static_cast<uint32_t>(q.segments.size());
    trait = true;
  }
  if (c.eat_punct('>') == kNoToken) {
    Lookahead look(c);
    if (!trait) look.peek_ident("as");
    look.peek_punct('>');
    return failure(x, look.error());
  }
  return peek_path_sep(c) || failure_here(x, "expected `::`");
}

VORNIX_COLD Failure expected_comma_or_close(ParseCtx& x) {
  Lookahead look(x.c);
  look.peek_punct(',');
  look.peek_punct('>');
  return failure(x, look.error());
}

VORNIX_COLD Failure keyword_segment_error(ParseCtx& x, TokenIndex ident) {
  const TokenStream& ts = x.c.stream();
  return failure(x, MacroError::at_span(
                        ts.span(ident),
                        concat({"expected identifier, found keyword `", ts.text(ident), "`"})));
}

// The arguments of the segment just read, where the style lets it have them: kNoNode for
// none, and for a failure (the error kept).
VORNIX_NOINLINE GenericArgsId read_segment_args(ParseCtx& x, PathStyle style) {
  Cursor& c = x.c;
  bool turbofish = c.peek_puncts("::") && c.peek_nth_punct(2, '<');
  if (style == PathStyle::Type) {
    // `<=` is a comparison after a type, as in `x as usize <= y`.
    if (c.peek_punct('<') && !c.peek_puncts("<=")) return read_generic_args(x);
    if (c.peek_group(Delimiter::Parenthesis)) return read_parenthesized_args(x);
  }
  if (style != PathStyle::Mod && turbofish) {
    c.bump_n(2);
    return read_generic_args(x);
  }
  return kNoNode;
}

}  // namespace

bool peek_path_start(const Cursor& c) {
  return c.peek_puncts("::") || c.peek_punct('<') || peek_segment(c);
}

// Path: `::`? PathSegment (`::` PathSegment)*   |  QualifiedPath
// PathSegment: PathIdentSegment (`::`? GenericArgs | ParenthesizedArgs)?
PathId read_path(ParseCtx& x, PathStyle style) {
  // No level of its own: every way back into a path goes through a type or an expression.
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  // The node goes into the arena first and is filled in by index: no copy of it lives in the
  // frames of deeply nested paths.
  PathId id = x.p.ast.paths.add(PathNode{});
  bool qualified = style != PathStyle::Mod && c.peek_punct('<');
  if (qualified) {
    if (!read_qself(x, id)) return kNoNode;
    c.bump_n(2);
  } else if (c.eat_puncts("::") != kNoToken) {
    x.p.ast.paths[id].leading_colon = true;
  }
  const TokenStream& ts = c.stream();
  // Keywords may only lead a path: `crate`, `self`, `Self` and `super` first, and `super` after
  // a run of `self`/`super`.
  bool keywords_so_far = !x.p.ast.paths[id].leading_colon && !qualified;
  bool first = true;
  for (;;) {
    if (!c.peek_ident()) return failure_here(x, "expected identifier");
    TokenIndex ident = c.peek();
    TextView w = ts.text(ident);
    if (is_keyword(w)) {
      bool allowed =
          is_segment_keyword(w) && (first ? keywords_so_far : keywords_so_far && w == "super");
      if (!allowed) return keyword_segment_error(x, ident);
    }
    if (w != "self" && w != "super") keywords_so_far = false;
    c.bump();
    first = false;
    GenericArgsId args = read_segment_args(x, style);
    if (x.error) return kNoNode;
    x.p.ast.paths[id].segments.push_back(PathSegment{ident, args});
    if (!peek_path_sep(c)) break;
    // `a::{...}` and `a::*` belong to use trees, not paths: leave the `::` to the caller.
    TokenIndex after = c.peek_nth(2);
    if (after == c.scope_end() || !ts.is_ident(after)) {
      if (style == PathStyle::Expr || style == PathStyle::Mod) break;
      c.bump_n(2);
      return failure_here(x, "expected identifier");
    }
    c.bump_n(2);
  }
  x.p.ast.paths[id].range = x.p.range_from(begin);
  return id;
}

// GenericArgs: `<` (GenericArg (`,` GenericArg)* `,`?)? `>`
GenericArgsId read_generic_args(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  if (c.eat_punct('<') == kNoToken) return failure_here(x, "expected `<`");
  GenericArgsId id = x.p.ast.generic_args.add(GenericArgsNode{});
  for (;;) {
    if (c.eat_punct('>') != kNoToken) break;
    GenericArg arg;
    if (!read_generic_arg(x, arg)) return kNoNode;
    x.p.ast.generic_args[id].args.push_back(arg);
    if (c.eat_punct('>') != kNoToken) break;
    if (c.eat_punct(',') == kNoToken) return expected_comma_or_close(x);
  }
  x.p.ast.generic_args[id].range = x.p.range_from(begin);
  return id;
}

// GenericArgsConst: BlockExpression | LiteralExpression | `-` LiteralExpression | `true` | `false`
ExprId read_const_arg(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  if (c.peek_group(Delimiter::Brace)) return read_block(x);
  ExprNode node{ExprKind::Lit, {}};
  if (c.eat_punct('-') != kNoToken) {
    if (!c.peek_literal()) return failure_here(x, "expected literal");
    node.kind = ExprKind::Other;
    c.bump();
  } else if (c.peek_literal() || c.peek_ident("true") || c.peek_ident("false")) {
    node.lit = c.bump();
  } else {
    Lookahead look(c);
    look.peek_literal();
    look.peek_group(Delimiter::Brace);
    return failure(x, look.error());
  }
  node.range = x.p.range_from(begin);
  return x.p.ast.exprs.add(node);
}

Result<PathId> parse_path(Parser& p, PathStyle style) {
  ParseCtx x(p);
  return result_of(x, read_path(x, style));
}

}  // namespace syntax
