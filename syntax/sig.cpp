/*
 * Reads a function signature, from its qualifiers to its where clause, into a `Signature` of token
 * positions, ranges and nodes. `parse_signature` sets up the context, `read_signature` takes the
 * parts in source order, and the parenthesised group goes through `read_fn_params` to
 * `read_fn_param`. They share one cursor and one error slot: a step that fails returns false, and
 * its callers stop at once.
 */
#include "syntax/literal.h"
#include "syntax/parse_ctx.h"
#include "syntax/parser.h"

namespace syntax {

namespace {

// Call it with the cursor still on the keyword: the quoted word is read from there.
Failure keyword_error(ParseCtx& x) {
  TextView w = x.c.stream().text(x.c.peek());
  return failure(x, x.c.error(concat({"expected identifier, found keyword `", w, "`"})));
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
  // A lifetime is two trees, the quote and its name: for `&'a mut self`, n goes 1, 3, 4 and the
  // result is 5.
  if (c.peek_nth_punct(1, '\'')) n += 2;
  if (c.peek_nth_ident(n, "mut")) ++n;
  return is_self(n) ? n + 1 : 0;
}

// FunctionParam: OuterAttribute* (SelfParam | PatternNoTopAlt `:` (Type | `...`) | `...`)
bool read_fn_param(ParseCtx& x, Signature& sig, bool first) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  if (!sub_outer_attrs(x)) return false;
  if (c.peek_puncts("...")) {
    sig.variadic = c.peek();
    c.bump_n(3);
    return true;
  }
  FnArg arg;
  if (uint32_t head = peek_receiver(c); head != 0) {
    if (!first) return failure_here(x, "unexpected `self` parameter in function");
    bool by_ref = c.peek_punct('&');
    c.bump_n(head);
    arg.receiver = true;
    // After `&self` a colon is left unread, so `read_fn_params` then stops with "expected `,`".
    if (!by_ref && c.eat_punct(':') != kNoToken) {
      arg.type = read_type(x);
      if (arg.type == kNoNode) return false;
    }
  } else {
    arg.pat = read_pat_no_top_alt(x);
    if (arg.pat == kNoNode) return false;
    // The first half of a `::` would also pass as a colon, hence the second test.
    if (!c.peek_punct(':') || c.peek_puncts("::")) return failure_here(x, "expected `:`");
    c.bump();
    // A named variadic such as `args: ...` returns before the push, so it sets `sig.variadic` and
    // adds nothing to `sig.inputs`.
    if (c.peek_puncts("...")) {
      sig.variadic = c.peek();
      c.bump_n(3);
      return true;
    }
    arg.type = read_type(x);
    if (arg.type == kNoNode) return false;
  }
  arg.range = x.p.range_from(begin);
  sig.inputs.push_back(arg);
  return true;
}

// FunctionParameters: FunctionParam (`,` FunctionParam)* `,`?   -- `...` only last
bool read_fn_params(ParseCtx& x, Signature& sig) {
  Cursor& c = x.c;
  bool first = true;
  while (!c.eof()) {
    // Tested only when tokens remain, so a trailing comma after `...` is accepted but another
    // parameter is not.
    if (sig.variadic != kNoToken) {
      return failure_here(x, "`...` must be the last argument of a C-variadic function");
    }
    if (!read_fn_param(x, sig, first)) return false;
    first = false;
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) return failure_here(x, "expected `,`");
  }
  return true;
}

bool read_signature(ParseCtx& x, Signature& sig) {
  Cursor& c = x.c;
  TokenIndex begin = c.pos();
  sig.constness = c.eat_ident("const");
  sig.asyncness = c.eat_ident("async");
  sig.unsafety = c.eat_ident("unsafe");
  sig.abi_extern = c.eat_ident("extern");
  if (sig.abi_extern != kNoToken && c.peek_literal()) {
    LitKind kind = classify_literal(c.stream().text(c.peek()));
    if (kind != LitKind::Str) return failure_here(x, "expected string literal");
    sig.abi_name = c.bump();
  }
  sig.fn_token = c.eat_ident("fn");
  if (sig.fn_token == kNoToken) return failure_here(x, "expected `fn`");
  if (!c.peek_ident()) return failure_here(x, "expected identifier");
  if (is_keyword(c.stream().text(c.peek()))) return keyword_error(x);
  sig.ident = c.bump();
  if (c.peek_punct('<')) {
    if (!read_generic_params(x, sig.generics.params)) return false;
  } else {
    // An empty range at the cursor marks the place where the generics would stand.
    sig.generics.params = {c.pos(), c.pos()};
  }
  if (!c.peek_group(Delimiter::Parenthesis)) {
    // Without generics a `<` could also have come here, so the lookahead tries both tokens before
    // making the error.
    if (sig.generics.params.empty()) {
      Lookahead look(c);
      look.peek_punct('<');
      look.peek_group(Delimiter::Parenthesis);
      return failure(x, look.error());
    }
    return failure_here(x, "expected parentheses");
  }
  sig.params_group = c.peek();
  if (!in_group(x, [&] { return read_fn_params(x, sig); })) return false;
  sig.arrow = c.eat_puncts("->");
  if (sig.arrow != kNoToken) {
    sig.output = read_type(x);
    if (sig.output == kNoNode) return false;
  }
  if (c.peek_ident("where")) {
    if (!read_where_clause(x, sig.generics.where_clause)) return false;
  } else {
    sig.generics.where_clause = {c.pos(), c.pos()};
  }
  sig.range = x.p.range_from(begin);
  return true;
}

}  // namespace

// FunctionSignature: `const`? `async`? `unsafe`? (`extern` Abi?)? `fn` IDENT GenericParams?
//                    `(` FunctionParameters? `)` FunctionReturnType? WhereClause?
Result<Signature> parse_signature(Parser& p) {
  ParseCtx x(p);
  Signature sig;
  // Each false return must have left an error in `x.error`, as it is dereferenced unchecked.
  if (!read_signature(x, sig)) return std::move(*x.error);
  return sig;
}

}  // namespace syntax
