#include "syntax/parse_ctx.h"
#include "syntax/parser.h"

namespace syntax {

namespace {

// The parse functions of the alternatives are kept out of line: clang, when it optimises the
// parsers (the tests' and the tool's builds), otherwise inlines them into the dispatcher and
// compiles them slower (measured at -Og, see bench/README.md).

// Whether a type may go on with `+ Bound`: not right after `&`, `*const` or `fn() ->`, where
// rustc calls the `+` ambiguous.
enum class Plus : uint8_t { Allowed, Forbidden };

TypeNode make(TypeKind kind) {
  return TypeNode{kind, {}};
}

TypeId add(ParseCtx& x, TypeNode node, TokenIndex begin) {
  node.range = x.p.range_from(begin);
  return x.p.ast.types.add(std::move(node));
}

// A node with at most an element and a mutability token, built here so that the recursive
// callers keep no node of their own.
VORNIX_NOINLINE TypeId add_simple(ParseCtx& x, TypeKind kind, TokenIndex begin,
                                  TypeId elem = kNoNode, TokenIndex mutability = kNoToken) {
  TypeNode node = make(kind);
  node.elem = elem;
  node.mutability = mutability;
  return add(x, std::move(node), begin);
}

bool peek_keyword_free_ident(const Cursor& c) {
  if (!c.peek_ident()) return false;
  TextView w = c.stream().text(c.peek());
  return !is_keyword(w) || is_path_keyword(w);
}

// Only peeks, so that after a `+` the caller can tell another bound from the end of the list. A
// yes is no promise: `const` passes here, and `parse_trait_bound` still wants a path after it.
bool peek_bound_start(const Cursor& c) {
  return c.peek_lifetime() || c.peek_punct('?') || c.peek_punct('~') ||
         c.peek_group(Delimiter::Parenthesis) || c.peek_ident("for") || c.peek_puncts("::") ||
         c.peek_ident("use") || c.peek_ident("const") || c.peek_ident("async") ||
         peek_keyword_free_ident(c);
}

TypeId read_type_impl(ParseCtx& x, Plus plus);

// TraitBound: `?`? (`~` `const` | `const`)? `async`? ForLifetimes? TypePath
VORNIX_NOINLINE bool read_trait_bound(ParseCtx& x) {
  Cursor& c = x.c;
  c.eat_punct('?');
  if (c.peek_punct('~') && c.peek_nth_ident(1, "const")) {
    c.bump_n(2);
  } else {
    c.eat_ident("const");
  }
  c.eat_ident("async");
  if (c.peek_ident("for") && !read_for_lifetimes(x)) return false;
  if (!peek_path_start(c) || c.peek_punct('<')) return failure_here(x, "expected trait bound");
  return read_path(x, PathStyle::Type) != kNoNode;
}

// `(` TraitBound `)`
VORNIX_NOINLINE bool read_paren_bound(ParseCtx& x) {
  return in_group(x, [&] { return read_trait_bound(x); });
}

// `use` GenericArgs
VORNIX_NOINLINE bool read_use_bound(ParseCtx& x) {
  x.c.bump();
  return read_generic_args(x) != kNoNode;
}

// TypeParamBound: Lifetime | TraitBound | `(` TraitBound `)` | `use` GenericArgs
bool read_bound(ParseCtx& x) {
  Cursor& c = x.c;
  if (c.peek_lifetime()) {
    c.bump_n(2);
    return true;
  }
  if (c.peek_group(Delimiter::Parenthesis)) return read_paren_bound(x);
  if (c.peek_ident("use") && c.peek_nth_punct(1, '<')) return read_use_bound(x);
  return read_trait_bound(x);
}

// (`+` TypeParamBound)* `+`?   -- after a first bound; a `+` followed by no bound ends the list.
VORNIX_NOINLINE bool read_more_bounds(ParseCtx& x) {
  Cursor& c = x.c;
  while (c.peek_punct('+')) {
    c.bump();
    if (!peek_bound_start(c)) break;
    if (!read_bound(x)) return false;
  }
  return true;
}

// ImplTraitType: `impl` TypeParamBounds; TraitObjectType: `dyn` TypeParamBounds
VORNIX_NOINLINE TypeId read_bounded(ParseCtx& x, TypeKind kind, Plus plus) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  c.bump();  // `impl` or `dyn`
  if (!peek_bound_start(c)) return failure_here(x, "expected trait bound");
  if (!read_bound(x)) return kNoNode;
  if (plus == Plus::Allowed && !read_more_bounds(x)) return kNoNode;
  return add_simple(x, kind, begin);
}

// `&` Lifetime? `mut`? TypeNoBounds
VORNIX_NOINLINE TypeId read_reference(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  c.bump();
  if (c.peek_lifetime()) c.bump_n(2);
  TokenIndex mutability = c.eat_ident("mut");
  TypeId elem = read_type_impl(x, Plus::Forbidden);
  if (elem == kNoNode) return kNoNode;
  return add_simple(x, TypeKind::Reference, begin, elem, mutability);
}

// `*` (`mut` | `const`) TypeNoBounds
VORNIX_NOINLINE TypeId read_ptr(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  c.bump();
  if (!c.peek_ident("mut") && !c.peek_ident("const")) {
    return failure_here(x, "expected `mut` or `const` keyword in raw pointer type");
  }
  TokenIndex mutability = c.bump();
  TypeId elem = read_type_impl(x, Plus::Forbidden);
  if (elem == kNoNode) return kNoNode;
  return add_simple(x, TypeKind::Ptr, begin, elem, mutability);
}

// `[` Type `]` | `[` Type `;` Expression `]`
VORNIX_NOINLINE TypeId read_slice_or_array(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  TypeNode node = make(TypeKind::Slice);
  bool inside = in_group(x, [&]() -> bool {
    node.elem = read_type(x);
    if (node.elem == kNoNode) return false;
    if (c.eat_punct(';') == kNoToken) {
      return c.eof() || failure_here(x, "expected one of: `;`, `]`");
    }
    node.kind = TypeKind::Array;
    node.len = read_expr(x);
    return node.len != kNoNode;
  });
  if (!inside) return kNoNode;
  return add(x, std::move(node), begin);
}

// `(` `)` | `(` Type `)` | `(` (Type `,`)+ Type? `)`; `(Trait) + Bound` is a trait object.
VORNIX_NOINLINE TypeId read_paren_or_tuple(ParseCtx& x, Plus plus) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  TypeNode node = make(TypeKind::Tuple);
  bool inside = in_group(x, [&]() -> bool {
    bool comma = false;
    while (!c.eof()) {
      TypeId elem = read_type(x);
      if (elem == kNoNode) return false;
      node.elems.push_back(elem);
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) return failure_here(x, "expected `,`");
      comma = true;
    }
    if (node.elems.size() == 1 && !comma) {
      node.kind = TypeKind::Paren;
      node.elem = node.elems[0];
      node.elems.clear();
    }
    return true;
  });
  if (!inside) return kNoNode;
  if (node.kind == TypeKind::Paren && plus == Plus::Allowed && c.peek_punct('+') &&
      x.p.ast.types[node.elem].kind == TypeKind::Path) {
    if (!read_more_bounds(x)) return kNoNode;
    return add(x, make(TypeKind::TraitObject), begin);
  }
  return add(x, std::move(node), begin);
}

// MaybeNamedParam: OuterAttribute* ((IDENT | `_`) `:`)? Type
// BareFunctionType: ForLifetimes? `unsafe`? (`extern` Abi?)? `fn`
//                   `(` (MaybeNamedParam `,`)* (MaybeNamedParam | OuterAttribute* `...`)? `)`
//                   (`->` TypeNoBounds)?
VORNIX_NOINLINE TypeId read_bare_fn(ParseCtx& x, TokenIndex begin) {
  Cursor& c = x.c;
  c.eat_ident("unsafe");
  if (c.eat_ident("extern") != kNoToken && c.peek_literal()) c.bump();
  if (c.eat_ident("fn") == kNoToken) return failure_here(x, "expected `fn`");
  if (!c.peek_group(Delimiter::Parenthesis)) return failure_here(x, "expected parentheses");
  bool params = in_group(x, [&]() -> bool {
    while (!c.eof()) {
      if (!sub_outer_attrs(x)) return false;
      if (c.peek_puncts("...")) {
        c.bump_n(3);
        c.eat_punct(',');
        return c.eof() || failure_here(x, "expected `)`");
      }
      bool named = c.peek_ident() && c.peek_nth_punct(1, ':') && !c.peek_nth_punct(2, ':') &&
                   (c.peek_ident("_") || !is_keyword(c.stream().text(c.peek())));
      if (named) c.bump_n(2);
      if (read_type(x) == kNoNode) return false;
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) return failure_here(x, "expected `,`");
    }
    return true;
  });
  if (!params) return kNoNode;
  if (c.eat_puncts("->") != kNoToken && read_type_impl(x, Plus::Forbidden) == kNoNode) {
    return kNoNode;
  }
  return add(x, make(TypeKind::BareFn), begin);
}

// `for<'a>` starts a bare function type or a bare trait object.
VORNIX_NOINLINE TypeId read_for_type(ParseCtx& x, Plus plus) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  if (!read_for_lifetimes(x)) return kNoNode;
  if (c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern")) {
    return read_bare_fn(x, begin);
  }
  if (!peek_path_start(c) || c.peek_punct('<')) {
    Lookahead look(c);
    look.peek_ident("fn");
    look.peek_ident("unsafe");
    look.peek_ident("extern");
    look.expect("trait bound");
    return failure(x, look.error());
  }
  if (read_path(x, PathStyle::Type) == kNoNode) return kNoNode;
  if (plus == Plus::Allowed && !read_more_bounds(x)) return kNoNode;
  return add(x, make(TypeKind::TraitObject), begin);
}

// TypePath | QualifiedPathInType | MacroInvocation | a bare trait object `Trait + Bound`
// What follows the path of a path type: `!` and a group make a macro, `+` a trait object.
VORNIX_NOINLINE TypeId finish_path_type(ParseCtx& x, PathId path, TokenIndex begin, Plus plus) {
  Cursor& c = x.c;
  TypeNode node = make(TypeKind::Path);
  node.path = path;
  if (c.peek_punct('!') && !c.peek_puncts("!=")) {
    c.bump();
    if (!c.peek_group(Delimiter::Parenthesis) && !c.peek_group(Delimiter::Bracket) &&
        !c.peek_group(Delimiter::Brace)) {
      Lookahead look(c);
      look.peek_group(Delimiter::Parenthesis);
      look.peek_group(Delimiter::Bracket);
      look.peek_group(Delimiter::Brace);
      return failure(x, look.error());
    }
    c.bump();
    node.kind = TypeKind::Macro;
    return add(x, std::move(node), begin);
  }
  if (plus == Plus::Allowed && c.peek_punct('+') && x.p.ast.paths[path].qself == kNoNode) {
    if (!read_more_bounds(x)) return kNoNode;
    node.kind = TypeKind::TraitObject;
    node.path = kNoNode;
  }
  return add(x, std::move(node), begin);
}

// TypePath | QualifiedPathInType | MacroInvocation | a bare trait object `Trait + Bound`
VORNIX_NOINLINE TypeId read_path_type(ParseCtx& x, Plus plus) {
  TokenIndex begin = x.c.pos();
  PathId path = read_path(x, PathStyle::Type);
  if (path == kNoNode) return kNoNode;
  return finish_path_type(x, path, begin, plus);
}

// A `+` after a type that cannot take bounds: rustc reports the whole construct.
VORNIX_COLD Failure plus_error(ParseCtx& x, TypeId type, TokenIndex begin) {
  TypeKind kind = x.p.ast.types[type].kind;
  const char* message =
      kind == TypeKind::Reference || kind == TypeKind::Ptr || kind == TypeKind::BareFn
          ? "ambiguous `+` in a type"
          : "expected a path on the left-hand side of `+`";
  if (!read_more_bounds(x)) return {};
  return failure(x, MacroError::spanning(x.p.source(), x.p.range_from(begin), message));
}

// `!`, `_`, and the bare trait objects that start with `?Trait` or a lifetime: `'a + Send`.
VORNIX_NOINLINE TypeId read_other_type(ParseCtx& x, Plus plus) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  if (c.peek_punct('!') && !c.peek_puncts("!=")) {
    c.bump();
    return add(x, make(TypeKind::Never), begin);
  }
  if (c.peek_ident("_")) {
    c.bump();
    return add(x, make(TypeKind::Infer), begin);
  }
  if (c.peek_punct('?') || (c.peek_lifetime() && plus == Plus::Allowed)) {
    if (!read_bound(x) || !read_more_bounds(x)) return kNoNode;
    return add(x, make(TypeKind::TraitObject), begin);
  }
  return failure_here(x, "expected type");
}

// Only dispatches, so that each call is a tail call and costs the recursion no frame.
TypeId read_type_kind(ParseCtx& x, Plus plus) {
  Cursor& c = x.c;
  if (c.peek_punct('&')) return read_reference(x);
  if (c.peek_punct('*')) return read_ptr(x);
  if (c.peek_group(Delimiter::Bracket)) return read_slice_or_array(x);
  if (c.peek_group(Delimiter::Parenthesis)) return read_paren_or_tuple(x, plus);
  if (c.peek_ident("impl")) return read_bounded(x, TypeKind::ImplTrait, plus);
  if (c.peek_ident("dyn")) return read_bounded(x, TypeKind::TraitObject, plus);
  if (c.peek_ident("for") && c.peek_nth_punct(1, '<')) return read_for_type(x, plus);
  if (c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern")) {
    return read_bare_fn(x, c.pos());
  }
  if (!c.peek_punct('!') && !c.peek_ident("_") && peek_path_start(c)) {
    return read_path_type(x, plus);
  }
  return read_other_type(x, plus);
}

// Type, with or without the right to take `+ Bound`.
TypeId read_type_impl(ParseCtx& x, Plus plus) {
  return x.p.nest(
      [&]() -> TypeId {
        TokenIndex begin = x.c.pos();
        TypeId type = read_type_kind(x, plus);
        if (type == kNoNode || plus == Plus::Forbidden || !x.c.peek_punct('+')) return type;
        return plus_error(x, type, begin);
      },
      [&]() -> TypeId { return failure(x, x.p.too_deep()); });
}

}  // namespace

TypeId read_type(ParseCtx& x) {
  return read_type_impl(x, Plus::Allowed);
}

TypeId read_type_no_bounds(ParseCtx& x) {
  return read_type_impl(x, Plus::Forbidden);
}

bool read_type_param_bounds(ParseCtx& x) {
  if (!peek_bound_start(x.c)) return failure_here(x, "expected trait bound");
  return read_bound(x) && read_more_bounds(x);
}

bool read_opt_type_param_bounds(ParseCtx& x) {
  return !peek_bound_start(x.c) || read_type_param_bounds(x);
}

Result<TypeId> parse_type(Parser& p) {
  ParseCtx x(p);
  return result_of(x, read_type(x));
}

Result<TypeId> parse_type_no_bounds(Parser& p) {
  ParseCtx x(p);
  return result_of(x, read_type_no_bounds(x));
}

}  // namespace syntax
