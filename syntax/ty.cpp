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

TypeId add(Parser& p, TypeNode node, TokenIndex begin) {
  node.range = p.range_from(begin);
  return p.ast.types.add(std::move(node));
}

// A node with at most an element and a mutability token, built here so that the recursive
// callers keep no node of their own.
VORNIX_NOINLINE TypeId add_simple(Parser& p, TypeKind kind, TokenIndex begin, TypeId elem = kNoNode,
                                  TokenIndex mutability = kNoToken) {
  TypeNode node = make(kind);
  node.elem = elem;
  node.mutability = mutability;
  return add(p, std::move(node), begin);
}

bool peek_keyword_free_ident(const Cursor& c) {
  if (!c.peek_ident()) return false;
  TextView w = c.stream().text(c.peek());
  return !is_keyword(w) || is_path_keyword(w);
}

bool peek_bound_start(const Cursor& c) {
  return c.peek_lifetime() || c.peek_punct('?') || c.peek_punct('~') ||
         c.peek_group(Delimiter::Parenthesis) || c.peek_ident("for") || c.peek_puncts("::") ||
         c.peek_ident("use") || c.peek_ident("const") || c.peek_ident("async") ||
         peek_keyword_free_ident(c);
}

Result<TypeId> parse_type_impl(Parser& p, Plus plus);

// TraitBound: `?`? (`~` `const` | `const`)? `async`? ForLifetimes? TypePath
VORNIX_NOINLINE Status parse_trait_bound(Parser& p) {
  Cursor& c = p.cursor;
  c.eat_punct('?');
  if (c.peek_punct('~') && c.peek_nth_ident(1, "const")) {
    c.bump_n(2);
  } else {
    c.eat_ident("const");
  }
  c.eat_ident("async");
  if (c.peek_ident("for")) {
    Status f = parse_for_lifetimes(p);
    if (!f.ok()) return f;
  }
  if (!peek_path_start(c) || c.peek_punct('<')) return c.error("expected trait bound");
  auto path = parse_path(p, PathStyle::Type);
  if (!path.ok()) return std::move(path).error();
  return ok_status();
}

// `(` TraitBound `)`
VORNIX_NOINLINE Status parse_paren_bound(Parser& p) {
  return p.in_group(p.cursor.peek(), [&] { return parse_trait_bound(p); });
}

// `use` GenericArgs
VORNIX_NOINLINE Status parse_use_bound(Parser& p) {
  p.cursor.bump();
  auto args = parse_generic_args(p);
  if (!args.ok()) return std::move(args).error();
  return ok_status();
}

// TypeParamBound: Lifetime | TraitBound | `(` TraitBound `)` | `use` GenericArgs
Status parse_bound(Parser& p) {
  Cursor& c = p.cursor;
  if (c.peek_lifetime()) {
    c.bump_n(2);
    return ok_status();
  }
  if (c.peek_group(Delimiter::Parenthesis)) return parse_paren_bound(p);
  if (c.peek_ident("use") && c.peek_nth_punct(1, '<')) return parse_use_bound(p);
  return parse_trait_bound(p);
}

// (`+` TypeParamBound)* `+`?   -- after a first bound; a `+` followed by no bound ends the list.
VORNIX_NOINLINE Status parse_more_bounds(Parser& p) {
  Cursor& c = p.cursor;
  while (c.peek_punct('+')) {
    c.bump();
    if (!peek_bound_start(c)) break;
    Status b = parse_bound(p);
    if (!b.ok()) return b;
  }
  return ok_status();
}

// ImplTraitType: `impl` TypeParamBounds; TraitObjectType: `dyn` TypeParamBounds
VORNIX_NOINLINE Result<TypeId> parse_bounded(Parser& p, TypeKind kind, Plus plus) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  c.bump();  // `impl` or `dyn`
  if (!peek_bound_start(c)) return c.error("expected trait bound");
  Status first = parse_bound(p);
  if (!first.ok()) return std::move(first).error();
  if (plus == Plus::Allowed) {
    Status more = parse_more_bounds(p);
    if (!more.ok()) return std::move(more).error();
  }
  return add_simple(p, kind, begin);
}

// `&` Lifetime? `mut`? TypeNoBounds
VORNIX_NOINLINE Result<TypeId> parse_reference(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  c.bump();
  if (c.peek_lifetime()) c.bump_n(2);
  TokenIndex mutability = c.eat_ident("mut");
  auto elem = parse_type_impl(p, Plus::Forbidden);
  if (!elem.ok()) return elem;
  return add_simple(p, TypeKind::Reference, begin, *elem, mutability);
}

// `*` (`mut` | `const`) TypeNoBounds
VORNIX_NOINLINE Result<TypeId> parse_ptr(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  c.bump();
  if (!c.peek_ident("mut") && !c.peek_ident("const")) {
    return c.error("expected `mut` or `const` keyword in raw pointer type");
  }
  TokenIndex mutability = c.bump();
  auto elem = parse_type_impl(p, Plus::Forbidden);
  if (!elem.ok()) return elem;
  return add_simple(p, TypeKind::Ptr, begin, *elem, mutability);
}

// `[` Type `]` | `[` Type `;` Expression `]`
VORNIX_NOINLINE Result<TypeId> parse_slice_or_array(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  TypeNode node = make(TypeKind::Slice);
  Status inside = p.in_group(c.peek(), [&]() -> Status {
    auto elem = parse_type(p);
    if (!elem.ok()) return std::move(elem).error();
    node.elem = *elem;
    if (c.eat_punct(';') == kNoToken) {
      if (c.eof()) return ok_status();
      return c.error("expected one of: `;`, `]`");
    }
    auto len = parse_expr(p);
    if (!len.ok()) return std::move(len).error();
    node.kind = TypeKind::Array;
    node.len = *len;
    return ok_status();
  });
  if (!inside.ok()) return std::move(inside).error();
  return add(p, std::move(node), begin);
}

// `(` `)` | `(` Type `)` | `(` (Type `,`)+ Type? `)`; `(Trait) + Bound` is a trait object.
VORNIX_NOINLINE Result<TypeId> parse_paren_or_tuple(Parser& p, Plus plus) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  TypeNode node = make(TypeKind::Tuple);
  Status inside = p.in_group(c.peek(), [&]() -> Status {
    bool comma = false;
    while (!c.eof()) {
      auto elem = parse_type(p);
      if (!elem.ok()) return std::move(elem).error();
      node.elems.push_back(*elem);
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) return c.error("expected `,`");
      comma = true;
    }
    if (node.elems.size() == 1 && !comma) {
      node.kind = TypeKind::Paren;
      node.elem = node.elems[0];
      node.elems.clear();
    }
    return ok_status();
  });
  if (!inside.ok()) return std::move(inside).error();
  if (node.kind == TypeKind::Paren && plus == Plus::Allowed && c.peek_punct('+') &&
      p.ast.types[node.elem].kind == TypeKind::Path) {
    Status more = parse_more_bounds(p);
    if (!more.ok()) return std::move(more).error();
    return add(p, make(TypeKind::TraitObject), begin);
  }
  return add(p, std::move(node), begin);
}

// MaybeNamedParam: OuterAttribute* ((IDENT | `_`) `:`)? Type
// BareFunctionType: ForLifetimes? `unsafe`? (`extern` Abi?)? `fn`
//                   `(` (MaybeNamedParam `,`)* (MaybeNamedParam | OuterAttribute* `...`)? `)`
//                   (`->` TypeNoBounds)?
VORNIX_NOINLINE Result<TypeId> parse_bare_fn(Parser& p, TokenIndex begin) {
  Cursor& c = p.cursor;
  c.eat_ident("unsafe");
  if (c.eat_ident("extern") != kNoToken && c.peek_literal()) c.bump();
  if (c.eat_ident("fn") == kNoToken) return c.error("expected `fn`");
  if (!c.peek_group(Delimiter::Parenthesis)) return c.error("expected parentheses");
  Status params = p.in_group(c.peek(), [&]() -> Status {
    Vec<Attribute> attrs;
    while (!c.eof()) {
      attrs.clear();
      Status a = parse_outer_attributes(p, attrs);
      if (!a.ok()) return a;
      if (c.peek_puncts("...")) {
        c.bump_n(3);
        c.eat_punct(',');
        if (!c.eof()) return c.error("expected `)`");
        break;
      }
      bool named = c.peek_ident() && c.peek_nth_punct(1, ':') && !c.peek_nth_punct(2, ':') &&
                   (c.peek_ident("_") || !is_keyword(c.stream().text(c.peek())));
      if (named) c.bump_n(2);
      auto type = parse_type(p);
      if (!type.ok()) return std::move(type).error();
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) return c.error("expected `,`");
    }
    return ok_status();
  });
  if (!params.ok()) return std::move(params).error();
  if (c.eat_puncts("->") != kNoToken) {
    auto output = parse_type_impl(p, Plus::Forbidden);
    if (!output.ok()) return output;
  }
  return add(p, make(TypeKind::BareFn), begin);
}

// `for<'a>` starts a bare function type or a bare trait object.
VORNIX_NOINLINE Result<TypeId> parse_for_type(Parser& p, Plus plus) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  Status f = parse_for_lifetimes(p);
  if (!f.ok()) return std::move(f).error();
  if (c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern")) {
    return parse_bare_fn(p, begin);
  }
  if (!peek_path_start(c) || c.peek_punct('<')) {
    Lookahead look(c);
    look.peek_ident("fn");
    look.peek_ident("unsafe");
    look.peek_ident("extern");
    look.expect("trait bound");
    return look.error();
  }
  auto path = parse_path(p, PathStyle::Type);
  if (!path.ok()) return std::move(path).error();
  if (plus == Plus::Allowed) {
    Status more = parse_more_bounds(p);
    if (!more.ok()) return std::move(more).error();
  }
  return add(p, make(TypeKind::TraitObject), begin);
}

// TypePath | QualifiedPathInType | MacroInvocation | a bare trait object `Trait + Bound`
// What follows the path of a path type: `!` and a group make a macro, `+` a trait object.
VORNIX_NOINLINE Result<TypeId> finish_path_type(Parser& p, PathId path, TokenIndex begin,
                                                Plus plus) {
  Cursor& c = p.cursor;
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
      return look.error();
    }
    c.bump();
    node.kind = TypeKind::Macro;
    return add(p, std::move(node), begin);
  }
  if (plus == Plus::Allowed && c.peek_punct('+') && p.ast.paths[path].qself == kNoNode) {
    Status more = parse_more_bounds(p);
    if (!more.ok()) return std::move(more).error();
    node.kind = TypeKind::TraitObject;
    node.path = kNoNode;
  }
  return add(p, std::move(node), begin);
}

// TypePath | QualifiedPathInType | MacroInvocation | a bare trait object `Trait + Bound`
VORNIX_NOINLINE Result<TypeId> parse_path_type(Parser& p, Plus plus) {
  TokenIndex begin = p.cursor.pos();
  auto path = parse_path(p, PathStyle::Type);
  if (!path.ok()) return std::move(path).error();
  return finish_path_type(p, *path, begin, plus);
}

// A `+` after a type that cannot take bounds: rustc reports the whole construct.
VORNIX_COLD MacroError plus_error(Parser& p, TypeId type, TokenIndex begin) {
  TypeKind kind = p.ast.types[type].kind;
  const char* message =
      kind == TypeKind::Reference || kind == TypeKind::Ptr || kind == TypeKind::BareFn
          ? "ambiguous `+` in a type"
          : "expected a path on the left-hand side of `+`";
  Status rest = parse_more_bounds(p);
  if (!rest.ok()) return std::move(rest).error();
  return MacroError::spanning(p.source(), p.range_from(begin), message);
}

// `!`, `_`, and the bare trait objects that start with `?Trait` or a lifetime: `'a + Send`.
VORNIX_NOINLINE Result<TypeId> parse_other_type(Parser& p, Plus plus) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  if (c.peek_punct('!') && !c.peek_puncts("!=")) {
    c.bump();
    return add(p, make(TypeKind::Never), begin);
  }
  if (c.peek_ident("_")) {
    c.bump();
    return add(p, make(TypeKind::Infer), begin);
  }
  if (c.peek_punct('?') || (c.peek_lifetime() && plus == Plus::Allowed)) {
    Status first = parse_bound(p);
    if (!first.ok()) return std::move(first).error();
    Status more = parse_more_bounds(p);
    if (!more.ok()) return std::move(more).error();
    return add(p, make(TypeKind::TraitObject), begin);
  }
  return c.error("expected type");
}

// Only dispatches, so that each call is a tail call and costs the recursion no frame.
Result<TypeId> parse_type_kind(Parser& p, Plus plus) {
  Cursor& c = p.cursor;
  if (c.peek_punct('&')) return parse_reference(p);
  if (c.peek_punct('*')) return parse_ptr(p);
  if (c.peek_group(Delimiter::Bracket)) return parse_slice_or_array(p);
  if (c.peek_group(Delimiter::Parenthesis)) return parse_paren_or_tuple(p, plus);
  if (c.peek_ident("impl")) return parse_bounded(p, TypeKind::ImplTrait, plus);
  if (c.peek_ident("dyn")) return parse_bounded(p, TypeKind::TraitObject, plus);
  if (c.peek_ident("for") && c.peek_nth_punct(1, '<')) return parse_for_type(p, plus);
  if (c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern")) {
    return parse_bare_fn(p, c.pos());
  }
  if (!c.peek_punct('!') && !c.peek_ident("_") && peek_path_start(c)) {
    return parse_path_type(p, plus);
  }
  return parse_other_type(p, plus);
}

// Type, with or without the right to take `+ Bound`.
Result<TypeId> parse_type_impl(Parser& p, Plus plus) {
  return p.nest(
      [&]() -> Result<TypeId> {
        TokenIndex begin = p.cursor.pos();
        auto type = parse_type_kind(p, plus);
        if (!type.ok() || plus == Plus::Forbidden || !p.cursor.peek_punct('+')) return type;
        return plus_error(p, *type, begin);
      },
      [&] { return p.too_deep(); });
}

}  // namespace

Result<TypeId> parse_type(Parser& p) {
  return parse_type_impl(p, Plus::Allowed);
}

Result<TypeId> parse_type_no_bounds(Parser& p) {
  return parse_type_impl(p, Plus::Forbidden);
}

Status parse_type_param_bounds(Parser& p) {
  if (!peek_bound_start(p.cursor)) return p.cursor.error("expected trait bound");
  Status first = parse_bound(p);
  if (!first.ok()) return first;
  return parse_more_bounds(p);
}

Status parse_opt_type_param_bounds(Parser& p) {
  if (!peek_bound_start(p.cursor)) return ok_status();
  return parse_type_param_bounds(p);
}

Status parse_lifetime_bounds(Parser& p) {
  Cursor& c = p.cursor;
  while (c.peek_lifetime()) {
    c.bump_n(2);
    if (c.eat_punct('+') == kNoToken) break;
  }
  return ok_status();
}

}  // namespace syntax
