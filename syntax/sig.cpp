#include "syntax/literal.h"
#include "syntax/parser.h"

namespace syntax {

namespace {

MacroError keyword_error(const Cursor& c) {
  TextView w = c.stream().text(c.peek());
  return c.error(concat({"expected identifier, found keyword `", w, "`"}));
}

// SelfParam: `mut`? `self` (`:` Type)? | `&` Lifetime? `mut`? `self`
// Tells how many trees the receiver's head (everything before `: Type`) takes, or 0.
uint32_t peek_receiver(const Cursor& c) {
  // `self::x` would be a path pattern, not a receiver.
  auto is_self = [&](uint32_t n) {
    return c.peek_nth_ident(n, "self") &&
           !(c.peek_nth_punct(n + 1, ':') && c.peek_nth_punct(n + 2, ':'));
  };
  if (is_self(0)) return 1;
  if (c.peek_ident("mut") && is_self(1)) return 2;
  if (!c.peek_punct('&')) return 0;
  uint32_t n = 1;
  if (c.peek_nth_punct(1, '\'')) n += 2;
  if (c.peek_nth_ident(n, "mut")) ++n;
  return is_self(n) ? n + 1 : 0;
}

// FunctionParam: OuterAttribute* (SelfParam | PatternNoTopAlt `:` (Type | `...`) | `...`)
Status parse_fn_param(Parser& p, Signature& sig, bool first) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  Vec<Attribute> attrs;
  Status a = parse_outer_attributes(p, attrs);
  if (!a.ok()) return a;
  if (c.peek_puncts("...")) {
    sig.variadic = c.peek();
    c.bump_n(3);
    return ok_status();
  }
  FnArg arg;
  if (uint32_t head = peek_receiver(c); head != 0) {
    if (!first) return c.error("unexpected `self` parameter in function");
    bool by_ref = c.peek_punct('&');
    c.bump_n(head);
    arg.receiver = true;
    if (!by_ref && c.eat_punct(':') != kNoToken) {
      auto type = parse_type(p);
      if (!type.ok()) return std::move(type).error();
      arg.type = *type;
    }
  } else {
    auto pat = parse_pat_no_top_alt(p);
    if (!pat.ok()) return std::move(pat).error();
    arg.pat = *pat;
    if (!c.peek_punct(':') || c.peek_puncts("::")) return c.error("expected `:`");
    c.bump();
    if (c.peek_puncts("...")) {
      sig.variadic = c.peek();
      c.bump_n(3);
      return ok_status();
    }
    auto type = parse_type(p);
    if (!type.ok()) return std::move(type).error();
    arg.type = *type;
  }
  arg.range = p.range_from(begin);
  sig.inputs.push_back(arg);
  return ok_status();
}

// FunctionParameters: FunctionParam (`,` FunctionParam)* `,`?   -- `...` only last
Status parse_fn_params(Parser& p, Signature& sig) {
  Cursor& c = p.cursor;
  bool first = true;
  while (!c.eof()) {
    if (sig.variadic != kNoToken)
      return c.error("`...` must be the last argument of a C-variadic function");
    Status param = parse_fn_param(p, sig, first);
    if (!param.ok()) return param;
    first = false;
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) return c.error("expected `,`");
  }
  return ok_status();
}

}  // namespace

// FunctionSignature: `const`? `async`? `unsafe`? (`extern` Abi?)? `fn` IDENT GenericParams?
//                    `(` FunctionParameters? `)` FunctionReturnType? WhereClause?
Result<Signature> parse_signature(Parser& p) {
  Cursor& c = p.cursor;
  TokenIndex begin = c.pos();
  Signature sig;
  sig.constness = c.eat_ident("const");
  sig.asyncness = c.eat_ident("async");
  sig.unsafety = c.eat_ident("unsafe");
  sig.abi_extern = c.eat_ident("extern");
  if (sig.abi_extern != kNoToken && c.peek_literal()) {
    LitKind kind = classify_literal(c.stream().text(c.peek()));
    if (kind != LitKind::Str) return c.error("expected string literal");
    sig.abi_name = c.bump();
  }
  sig.fn_token = c.eat_ident("fn");
  if (sig.fn_token == kNoToken) return c.error("expected `fn`");
  if (!c.peek_ident()) return c.error("expected identifier");
  if (is_keyword(c.stream().text(c.peek()))) return keyword_error(c);
  sig.ident = c.bump();
  if (c.peek_punct('<')) {
    auto generics = parse_generic_params(p);
    if (!generics.ok()) return std::move(generics).error();
    sig.generics.params = *generics;
  } else {
    sig.generics.params = {c.pos(), c.pos()};
  }
  if (!c.peek_group(Delimiter::Parenthesis)) {
    if (sig.generics.params.empty()) {
      Lookahead look(c);
      look.peek_punct('<');
      look.peek_group(Delimiter::Parenthesis);
      return look.error();
    }
    return c.error("expected parentheses");
  }
  sig.params_group = c.peek();
  Status params = p.in_group(sig.params_group, [&] { return parse_fn_params(p, sig); });
  if (!params.ok()) return std::move(params).error();
  sig.arrow = c.eat_puncts("->");
  if (sig.arrow != kNoToken) {
    auto output = parse_type(p);
    if (!output.ok()) return std::move(output).error();
    sig.output = *output;
  }
  if (c.peek_ident("where")) {
    auto where = parse_where_clause(p);
    if (!where.ok()) return std::move(where).error();
    sig.generics.where_clause = *where;
  } else {
    sig.generics.where_clause = {c.pos(), c.pos()};
  }
  sig.range = p.range_from(begin);
  return sig;
}

}  // namespace syntax
