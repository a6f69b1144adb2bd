// Patterns, as a tree the pattern cleaner can walk: each node keeps its token range and the
// indices of its binding-mode keywords, so that printing can leave those out.

#include <vector>

#include "syntax/literal.h"
#include "syntax/parser.h"

namespace syntax {

namespace {

PatNode make(PatKind kind) {
  PatNode n{};
  n.kind = kind;
  return n;
}

PatId add(Parser& p, PatNode node, TokenIndex begin) {
  node.range = p.range_from(begin);
  return Ast::add(p.ast.pats, std::move(node));
}

// A `|` between alternatives; `||` and `|=` are other tokens.
bool peek_bar(const Cursor& c) {
  return c.peek_punct('|') && !c.peek_puncts("||") && !c.peek_puncts("|=");
}

bool peek_range_op(const Cursor& c) {
  return c.peek_puncts("..");
}

bool peek_name(const Cursor& c) {
  return c.peek_ident() && !is_keyword(c.stream().text(c.peek()));
}

bool peek_path(const Cursor& c) {
  if (c.peek_puncts("::") || c.peek_punct('<')) return true;
  if (!c.peek_ident()) return false;
  std::string_view w = c.stream().text(c.peek());
  return !is_keyword(w) || is_path_keyword(w);
}

bool peek_range_bound(const Cursor& c) {
  return c.peek_literal() ||
         (c.peek_punct('-') && c.peek_nth(1) < c.scope_end() &&
          c.stream().is_literal(c.peek_nth(1))) ||
         peek_path(c);
}

// RangePatternBound: LITERAL | `-` LITERAL | PathExpression
Status parse_range_bound(Parser& p) {
  Cursor& c = p.cursor;
  if (c.peek_literal()) {
    c.bump();
  } else if (c.peek_punct('-') && c.peek_nth(1) < c.scope_end() &&
             c.stream().is_literal(c.peek_nth(1))) {
    c.bump_n(2);
  } else if (peek_path(c)) {
    auto path = parse_path(p, PathStyle::Expr);
    if (!path.ok()) return std::move(path).error();
  } else {
    return c.error("expected range pattern bound");
  }
  return ok_status();
}

// The rest of a range pattern after its lower bound: (`..=` | `...`) Bound | `..` Bound?
// The node is `lo` turned into a range when an operator follows.
Result<PatId> finish_range(Parser& p, PatNode lo, TokenIndex begin) {
  Cursor& c = p.cursor;
  if (c.peek_puncts("..=") || c.peek_puncts("...")) {
    c.bump_n(3);
    Status hi = parse_range_bound(p);
    if (!hi.ok()) return std::move(hi).error();
    lo = make(PatKind::Range);
  } else if (peek_range_op(c)) {
    c.bump_n(2);
    if (peek_range_bound(c)) {
      Status hi = parse_range_bound(p);
      if (!hi.ok()) return std::move(hi).error();
    }
    lo = make(PatKind::Range);
  }
  return add(p, std::move(lo), begin);
}

// (Pattern (`,` Pattern)* `,`?)?  -- inside the group at the cursor; records whether any comma
// was seen, which tells a tuple from a parenthesized pattern.
Status parse_pat_list(Parser& p, std::vector<PatId>& elems, bool& comma) {
  Cursor& c = p.cursor;
  return p.in_group(c.peek(), [&]() -> Status {
    while (!c.eof()) {
      auto e = parse_pat(p);
      if (!e.ok()) return std::move(e).error();
      elems.push_back(*e);
      if (c.eof()) break;
      if (c.eat_punct(',') == kNoToken) {
        Lookahead look(c);
        look.peek_punct(',');
        look.peek_punct('|');
        return look.error();
      }
      comma = true;
    }
    return ok_status();
  });
}

// IdentifierPattern: `ref`? `mut`? IDENT (`@` PatternNoTopAlt)?
Result<PatId> parse_binding(Parser& p, bool allow_sub) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  PatNode node = make(PatKind::Ident);
  node.by_ref = c.eat_ident("ref");
  node.mutability = c.eat_ident("mut");
  if (!peek_name(c) && !c.peek_ident("self")) return c.error("expected identifier");
  node.ident = c.bump();
  if (allow_sub && c.eat_punct('@') != kNoToken) {
    auto sub = parse_pat_no_top_alt(p);
    if (!sub.ok()) return sub;
    node.sub = *sub;
  }
  return add(p, std::move(node), begin);
}

// StructPatternFields: (OuterAttribute* (IDENT `:` Pattern | TUPLE_INDEX `:` Pattern
//                      | `ref`? `mut`? IDENT) `,`)* (OuterAttribute* `..`)?
Status parse_struct_fields(Parser& p, std::vector<PatId>& fields) {
  Cursor& c = p.cursor;
  std::vector<Attribute> attrs;
  while (!c.eof()) {
    attrs.clear();
    Status a = parse_outer_attributes(p, attrs);
    if (!a.ok()) return a;
    if (c.peek_puncts("..")) {
      c.bump_n(2);
      break;  // the rest must close the braces; the group's end check says so
    }
    bool numbered = c.peek_literal() && classify_literal(c.stream().text(c.peek())) == LitKind::Int;
    if ((numbered || c.peek_ident()) && c.peek_nth_punct(1, ':')) {
      c.bump_n(2);
      auto pat = parse_pat(p);
      if (!pat.ok()) return std::move(pat).error();
      fields.push_back(*pat);
    } else {
      auto binding = parse_binding(p, false);
      if (!binding.ok()) return std::move(binding).error();
      fields.push_back(*binding);
    }
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) {
      Lookahead look(c);
      look.peek_punct(',');
      look.peek_punct('}');
      return look.error();
    }
  }
  return ok_status();
}

// PathPattern | TupleStructPattern | StructPattern | MacroInvocation | RangePattern
Result<PatId> parse_path_pat(Parser& p, TokenIndex begin) {
  Cursor& c = p.cursor;
  auto path = parse_path(p, PathStyle::Expr);
  if (!path.ok()) return std::move(path).error();
  if (c.peek_punct('!')) {
    c.bump();
    Lookahead look(c);
    if (!look.peek_group(Delimiter::Parenthesis) && !look.peek_group(Delimiter::Bracket) &&
        !look.peek_group(Delimiter::Brace)) {
      return look.error();
    }
    c.bump();
    PatNode node = make(PatKind::Macro);
    node.path = *path;
    return add(p, std::move(node), begin);
  }
  if (c.peek_group(Delimiter::Parenthesis)) {
    PatNode node = make(PatKind::TupleStruct);
    node.path = *path;
    bool comma = false;
    Status s = parse_pat_list(p, node.elems, comma);
    if (!s.ok()) return std::move(s).error();
    return add(p, std::move(node), begin);
  }
  if (c.peek_group(Delimiter::Brace)) {
    PatNode node = make(PatKind::Struct);
    node.path = *path;
    Status s = p.in_group(c.peek(), [&] { return parse_struct_fields(p, node.elems); });
    if (!s.ok()) return std::move(s).error();
    return add(p, std::move(node), begin);
  }
  PatNode node = make(PatKind::Path);
  node.path = *path;
  return finish_range(p, std::move(node), begin);
}

// TuplePattern | GroupedPattern | SlicePattern, at a parenthesis or bracket group
Result<PatId> parse_group_pat(Parser& p, TokenIndex begin) {
  bool paren = p.cursor.peek_group(Delimiter::Parenthesis);
  PatNode node = make(paren ? PatKind::Tuple : PatKind::Slice);
  bool comma = false;
  Status s = parse_pat_list(p, node.elems, comma);
  if (!s.ok()) return std::move(s).error();
  // `(p)` groups; `()`, `(p,)` and `(..)` are tuples.
  if (paren && node.elems.size() == 1 && !comma &&
      p.ast.pats[node.elems[0]].kind != PatKind::Rest) {
    node.kind = PatKind::Paren;
    node.sub = node.elems[0];
    node.elems.clear();
  }
  return add(p, std::move(node), begin);
}

// Every pattern without alternatives except references.
Result<PatId> parse_pat_without_ref(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  if (c.eof()) return c.error("expected pattern");
  const TokenStream& ts = c.stream();
  if (c.peek_ident("_")) {
    c.bump();
    return add(p, make(PatKind::Wild), begin);
  }
  if (c.peek_puncts("..=")) {
    // RangeToInclusivePattern: `..=` Bound
    c.bump_n(3);
    Status hi = parse_range_bound(p);
    if (!hi.ok()) return std::move(hi).error();
    return add(p, make(PatKind::Range), begin);
  }
  if (c.peek_puncts("..") && !c.peek_puncts("...")) {
    // RestPattern `..`, or the exclusive `..` Bound
    c.bump_n(2);
    if (!peek_range_bound(c)) return add(p, make(PatKind::Rest), begin);
    Status hi = parse_range_bound(p);
    if (!hi.ok()) return std::move(hi).error();
    return add(p, make(PatKind::Range), begin);
  }
  if (c.peek_group(Delimiter::Parenthesis) || c.peek_group(Delimiter::Bracket)) {
    return parse_group_pat(p, begin);
  }
  if (c.peek_literal() || c.peek_punct('-')) {
    // LiteralPattern: `-`? LITERAL, possibly the low bound of a range
    if (c.eat_punct('-') != kNoToken && !c.peek_literal()) return c.error("expected literal");
    c.bump();
    return finish_range(p, make(PatKind::Lit), begin);
  }
  if (c.peek_ident("true") || c.peek_ident("false")) {
    c.bump();
    return add(p, make(PatKind::Lit), begin);
  }
  if (c.peek_ident("ref") || c.peek_ident("mut")) return parse_binding(p, true);
  if (c.peek_ident("const") && c.peek_nth(1) < c.scope_end() && ts.is_group(c.peek_nth(1)) &&
      ts.delimiter(c.peek_nth(1)) == Delimiter::Brace) {
    // ConstBlockPattern: `const` BlockExpression
    c.bump();
    auto block = parse_block(p);
    if (!block.ok()) return std::move(block).error();
    return add(p, make(PatKind::ConstBlock), begin);
  }
  if (peek_name(c)) {
    // A lone name binds; one that goes on as a path, call, struct, macro or range does not.
    bool binds = !(c.peek_nth_punct(1, ':') && c.peek_nth_punct(2, ':') &&
                   ts.spacing(c.peek_nth(1)) == Spacing::Joint) &&
                 !c.peek_nth_punct(1, '!') && !c.peek_nth_punct(1, '.');
    TokenIndex after = c.peek_nth(1);
    if (binds && after < c.scope_end() && ts.is_group(after)) {
      Delimiter d = ts.delimiter(after);
      binds = d != Delimiter::Parenthesis && d != Delimiter::Brace;
    }
    if (binds) return parse_binding(p, true);
  }
  if (peek_path(c)) return parse_path_pat(p, begin);
  return c.error("expected pattern");
}

}  // namespace

// PatternNoTopAlt: ReferencePattern | PatternWithoutRange | RangePattern
// ReferencePattern: (`&` | `&&`) `mut`? PatternWithoutRange, where `&&` is two puncts; a run of
// them is read in a loop and its nodes are built from the inside out.
Result<PatId> parse_pat_no_top_alt(Parser& p) {
  Parser::DepthGuard guard(p);
  if (!guard.ok()) return p.too_deep();
  Cursor& c = p.cursor;
  if (!c.peek_punct('&')) return parse_pat_without_ref(p);
  struct Ref {
    TokenIndex begin;
    TokenIndex mutability;
  };
  std::vector<Ref> refs;
  while (c.peek_punct('&')) {
    TokenIndex begin = c.pos();
    c.bump();
    refs.push_back({begin, c.eat_ident("mut")});
  }
  auto inner = parse_pat_without_ref(p);
  if (!inner.ok()) return inner;
  PatId id = *inner;
  for (size_t k = refs.size(); k-- > 0;) {
    PatNode node = make(PatKind::Reference);
    node.mutability = refs[k].mutability;
    node.sub = id;
    id = add(p, std::move(node), refs[k].begin);
  }
  return id;
}

// Pattern: `|`? PatternNoTopAlt (`|` PatternNoTopAlt)*
// Its recursion goes through parse_pat_no_top_alt, which counts the depth.
Result<PatId> parse_pat(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  bool leading = peek_bar(c);
  if (leading) c.bump();
  auto first = parse_pat_no_top_alt(p);
  if (!first.ok() || (!leading && !peek_bar(c))) return first;
  PatNode node = make(PatKind::Or);
  node.elems.push_back(*first);
  while (peek_bar(c)) {
    c.bump();
    auto alt = parse_pat_no_top_alt(p);
    if (!alt.ok()) return alt;
    node.elems.push_back(*alt);
  }
  return add(p, std::move(node), begin);
}

}  // namespace syntax
