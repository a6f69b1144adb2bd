// Patterns, as a tree the pattern cleaner can walk: each node keeps its token range and the
// indices of its binding-mode keywords, so that printing can leave those out.
//
// As in expr.cpp, the first error is kept in a `ParseCtx` (syntax/parse_ctx.h) and the
// recursion passes plain node ids (kNoNode on failure), which keeps its frames small.

#include "syntax/literal.h"
#include "syntax/opt.h"
#include "syntax/parse_ctx.h"
#include "syntax/parser.h"
#include "syntax/vec.h"

namespace syntax {

namespace {

Failure pat_fail_expected(ParseCtx& x, char a, char b) {
  Lookahead look(x.c);
  look.peek_punct(a);
  look.peek_punct(b);
  return failure(x, look.error());
}

PatNode make(PatKind kind) {
  PatNode n{};
  n.kind = kind;
  return n;
}

PatId add(ParseCtx& x, PatNode node, TokenIndex begin) {
  node.range = x.p.range_from(begin);
  return x.p.ast.pats.add(std::move(node));
}

// A node with nothing but its kind and range.
PatId add_leaf(ParseCtx& x, PatKind kind, TokenIndex begin) {
  return add(x, make(kind), begin);
}

// A `|` between alternatives; `||` and `|=` are other tokens.
bool peek_bar(const Cursor& c) {
  return c.peek_punct('|') && !c.peek_puncts("||") && !c.peek_puncts("|=");
}

bool pat_peek_name(const Cursor& c) {
  return c.peek_ident() && !is_keyword(c.stream().text(c.peek()));
}

bool peek_path(const Cursor& c) {
  if (c.peek_puncts("::") || c.peek_punct('<')) return true;
  if (!c.peek_ident()) return false;
  TextView w = c.stream().text(c.peek());
  return !is_keyword(w) || is_path_keyword(w);
}

bool peek_negative_literal(const Cursor& c) {
  return c.peek_punct('-') && c.peek_nth(1) < c.scope_end() && c.stream().is_literal(c.peek_nth(1));
}

bool peek_range_bound(const Cursor& c) {
  return c.peek_literal() || peek_negative_literal(c) || peek_path(c);
}

// RangePatternBound: LITERAL | `-` LITERAL | PathExpression
bool parse_range_bound(ParseCtx& x) {
  Cursor& c = x.c;
  if (c.peek_literal()) {
    c.bump();
  } else if (peek_negative_literal(c)) {
    c.bump_n(2);
  } else if (!peek_path(c)) {
    return failure_here(x, "expected range pattern bound");
  } else if (read_path(x, PathStyle::Expr) == kNoNode) {
    return false;
  }
  return true;
}

// The rest of a range pattern after its low bound: (`..=` | `...`) Bound | `..` Bound?
// Without an operator, the bound stands as a pattern of kind `kind`.
PatId finish_range(ParseCtx& x, PatKind kind, PathId path, TokenIndex begin) {
  Cursor& c = x.c;
  if (c.peek_puncts("..=") || c.peek_puncts("...")) {
    c.bump_n(3);
    if (!parse_range_bound(x)) return kNoNode;
    return add_leaf(x, PatKind::Range, begin);
  }
  if (c.peek_puncts("..")) {
    c.bump_n(2);
    if (peek_range_bound(c) && !parse_range_bound(x)) return kNoNode;
    return add_leaf(x, PatKind::Range, begin);
  }
  PatNode node = make(kind);
  node.path = path;
  return add(x, std::move(node), begin);
}

// (Pattern (`,` Pattern)* `,`?)?  -- inside the group at the cursor; tells whether any comma
// was seen, which tells a tuple from a parenthesized pattern.
bool parse_pat_list(ParseCtx& x, NodeList<PatId>& elems, bool& comma) {
  Cursor& c = x.c;
  return in_group(x, [&]() -> bool {
    while (!c.eof()) {
      PatId e = read_pat(x);
      if (e == kNoNode) return false;
      elems.push_back(e);
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) return pat_fail_expected(x, ',', '|');
      comma = true;
    }
    return true;
  });
}

// IdentifierPattern: `ref`? `mut`? IDENT (`@` PatternNoTopAlt)?
PatId parse_binding(ParseCtx& x, bool allow_sub) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  PatNode node = make(PatKind::Ident);
  node.by_ref = c.eat_ident("ref");
  node.mutability = c.eat_ident("mut");
  if (!pat_peek_name(c) && !c.peek_ident("self")) return failure_here(x, "expected identifier");
  node.ident = c.bump();
  if (allow_sub && c.eat_punct('@') != kNoToken) {
    node.sub = read_pat_no_top_alt(x);
    if (node.sub == kNoNode) return kNoNode;
  }
  return add(x, std::move(node), begin);
}

// StructPatternFields: (OuterAttribute* (IDENT `:` Pattern | TUPLE_INDEX `:` Pattern
//                      | `ref`? `mut`? IDENT) `,`)* (OuterAttribute* `..`)?
bool parse_struct_fields(ParseCtx& x, NodeList<PatId>& fields) {
  Cursor& c = x.c;
  while (!c.eof()) {
    if (c.peek_punct('#') && !sub_outer_attrs(x)) return false;
    if (c.peek_puncts("..")) {
      c.bump_n(2);
      break;  // the rest must close the braces; the group's end check says so
    }
    bool numbered = c.peek_literal() && classify_literal(c.stream().text(c.peek())) == LitKind::Int;
    PatId field;
    if ((numbered || c.peek_ident()) && c.peek_nth_punct(1, ':')) {
      c.bump_n(2);
      field = read_pat(x);
    } else {
      field = parse_binding(x, false);
    }
    if (field == kNoNode) return false;
    fields.push_back(field);
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) return pat_fail_expected(x, ',', '}');
  }
  return true;
}

// PathPattern | TupleStructPattern | StructPattern | MacroInvocation | RangePattern
PatId parse_path_pat(ParseCtx& x, TokenIndex begin) {
  Cursor& c = x.c;
  PatNode node = make(PatKind::Path);
  node.path = read_path(x, PathStyle::Expr);
  if (node.path == kNoNode) return kNoNode;
  if (c.peek_punct('!')) {
    c.bump();
    Lookahead look(c);
    if (!look.peek_group(Delimiter::Parenthesis) && !look.peek_group(Delimiter::Bracket) &&
        !look.peek_group(Delimiter::Brace)) {
      return failure(x, look.error());
    }
    c.bump();
    node.kind = PatKind::Macro;
    return add(x, std::move(node), begin);
  }
  if (c.peek_group(Delimiter::Parenthesis)) {
    node.kind = PatKind::TupleStruct;
    bool comma = false;
    if (!parse_pat_list(x, node.elems, comma)) return kNoNode;
    return add(x, std::move(node), begin);
  }
  if (c.peek_group(Delimiter::Brace)) {
    node.kind = PatKind::Struct;
    if (!in_group(x, [&] { return parse_struct_fields(x, node.elems); })) return kNoNode;
    return add(x, std::move(node), begin);
  }
  return finish_range(x, PatKind::Path, node.path, begin);
}

// TuplePattern | GroupedPattern | SlicePattern, at a parenthesis or bracket group
PatId parse_group_pat(ParseCtx& x, TokenIndex begin) {
  bool paren = x.c.peek_group(Delimiter::Parenthesis);
  NodeList<PatId> elems;
  bool comma = false;
  if (!parse_pat_list(x, elems, comma)) return kNoNode;
  PatNode node = make(paren ? PatKind::Tuple : PatKind::Slice);
  // `(p)` groups; `()`, `(p,)` and `(..)` are tuples.
  if (paren && elems.size() == 1 && !comma && x.p.ast.pats[elems[0]].kind != PatKind::Rest) {
    node.kind = PatKind::Paren;
    node.sub = elems[0];
  } else {
    node.elems = std::move(elems);
  }
  return add(x, std::move(node), begin);
}

// Whether a name at the cursor binds: one that goes on as a path, call, struct, macro or
// range does not.
bool name_binds(const Cursor& c) {
  const TokenStream& ts = c.stream();
  TokenIndex after = c.peek_nth(1);
  if (after >= c.scope_end()) return true;
  if (ts.is_group(after)) {
    Delimiter d = ts.delimiter(after);
    return d != Delimiter::Parenthesis && d != Delimiter::Brace;
  }
  if (ts.is_punct(after, ':')) {
    return !(ts.spacing(after) == Spacing::Joint && c.peek_nth_punct(2, ':'));
  }
  return !ts.is_punct(after, '!') && !ts.is_punct(after, '.');
}

// Every pattern without alternatives but references.
PatId parse_pat_without_ref(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  if (c.eof()) return failure_here(x, "expected pattern");
  if (c.peek_ident("_")) {
    c.bump();
    return add_leaf(x, PatKind::Wild, begin);
  }
  if (c.peek_puncts("..=")) {
    // RangeToInclusivePattern: `..=` Bound
    c.bump_n(3);
    if (!parse_range_bound(x)) return kNoNode;
    return add_leaf(x, PatKind::Range, begin);
  }
  if (c.peek_puncts("..") && !c.peek_puncts("...")) {
    // RestPattern `..`, or the exclusive `..` Bound
    c.bump_n(2);
    if (!peek_range_bound(c)) return add_leaf(x, PatKind::Rest, begin);
    if (!parse_range_bound(x)) return kNoNode;
    return add_leaf(x, PatKind::Range, begin);
  }
  if (c.peek_group(Delimiter::Parenthesis) || c.peek_group(Delimiter::Bracket)) {
    return parse_group_pat(x, begin);
  }
  if (c.peek_literal() || c.peek_punct('-')) {
    // LiteralPattern: `-`? LITERAL, possibly the low bound of a range
    if (c.eat_punct('-') != kNoToken && !c.peek_literal())
      return failure_here(x, "expected literal");
    c.bump();
    return finish_range(x, PatKind::Lit, kNoNode, begin);
  }
  if (c.peek_ident("true") || c.peek_ident("false")) {
    c.bump();
    return add_leaf(x, PatKind::Lit, begin);
  }
  if (c.peek_ident("ref") || c.peek_ident("mut")) return parse_binding(x, true);
  if (c.peek_ident("const") && c.peek_nth(1) < c.scope_end() &&
      c.stream().is_group(c.peek_nth(1)) &&
      c.stream().delimiter(c.peek_nth(1)) == Delimiter::Brace) {
    // ConstBlockPattern: `const` BlockExpression
    c.bump();
    if (read_block(x) == kNoNode) return kNoNode;
    return add_leaf(x, PatKind::ConstBlock, begin);
  }
  if (pat_peek_name(c) && name_binds(c)) return parse_binding(x, true);
  if (peek_path(c)) return parse_path_pat(x, begin);
  return failure_here(x, "expected pattern");
}

// ReferencePattern: (`&` | `&&`) `mut`? PatternWithoutRange, where `&&` is two puncts; a run of
// them is read in a loop and its nodes are built from the inside out.
PatId parse_references(ParseCtx& x) {
  Cursor& c = x.c;
  struct Ref {
    TokenIndex begin;
    TokenIndex mutability;
  };
  Vec<Ref> refs;
  while (c.peek_punct('&')) {
    TokenIndex begin = c.pos();
    c.bump();
    refs.push_back({begin, c.eat_ident("mut")});
  }
  PatId id = parse_pat_without_ref(x);
  for (size_t k = refs.size(); id != kNoNode && k-- > 0;) {
    PatNode node = make(PatKind::Reference);
    node.mutability = refs[k].mutability;
    node.sub = id;
    id = add(x, std::move(node), refs[k].begin);
  }
  return id;
}

}  // namespace

// PatternNoTopAlt: ReferencePattern | PatternWithoutRange | RangePattern
PatId read_pat_no_top_alt(ParseCtx& x) {
  return x.p.nest(
      [&] { return x.c.peek_punct('&') ? parse_references(x) : parse_pat_without_ref(x); },
      [&]() -> PatId { return failure(x, x.p.too_deep()); });
}

namespace {

// The alternatives after the first, into an or-pattern.
PatId parse_alternatives(ParseCtx& x, TokenIndex begin, PatId first) {
  Cursor& c = x.c;
  PatNode node = make(PatKind::Or);
  node.elems.push_back(first);
  while (peek_bar(c)) {
    c.bump();
    PatId alt = read_pat_no_top_alt(x);
    if (alt == kNoNode) return kNoNode;
    node.elems.push_back(alt);
  }
  return add(x, std::move(node), begin);
}

}  // namespace

// Pattern: `|`? PatternNoTopAlt (`|` PatternNoTopAlt)*
// Its recursion goes through read_pat_no_top_alt, which counts the depth.
PatId read_pat(ParseCtx& x) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  bool leading = peek_bar(c);
  if (leading) c.bump();
  PatId first = read_pat_no_top_alt(x);
  if (first == kNoNode || (!leading && !peek_bar(c))) return first;
  return parse_alternatives(x, begin, first);
}

Result<PatId> parse_pat_no_top_alt(Parser& p) {
  ParseCtx x(p);
  return result_of(x, read_pat_no_top_alt(x));
}

Result<PatId> parse_pat(Parser& p) {
  ParseCtx x(p);
  return result_of(x, read_pat(x));
}

}  // namespace syntax
