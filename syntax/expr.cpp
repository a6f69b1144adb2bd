// Expressions: read exactly far enough to know where one ends and whether it is a lone literal
// or path. Nothing inside is kept but the token range of the whole.
//
// Precedence climbing over Rust's binary operators; prefix operators, postfix chains and
// `else if` chains are loops. Every construct that nests without bound (groups, blocks,
// closures, right-associative operands) goes through `parse_assoc`, which takes the level.
//
// Internally the first error is kept in the `ParseCtx` and functions return plain values: one
// level of nesting costs several frames, and they carry no result objects.

#include <initializer_list>

#include "syntax/literal.h"
#include "syntax/opt.h"
#include "syntax/parse_ctx.h"
#include "syntax/parser.h"
#include "syntax/text_view.h"
#include "syntax/vec.h"

namespace syntax {

namespace {

// Binding strength, weakest first.
enum class Prec : uint8_t {
  Assign,   // = += -= ... (right associative)
  Range,    // .. ..= (not associative)
  Or,       // ||
  And,      // &&
  Compare,  // == != < > <= >= (not associative)
  BitOr,    // |
  BitXor,   // ^
  BitAnd,   // &
  Shift,    // << >>
  Arith,    // + -
  Term,     // * / %
  Cast,     // as
};

Prec next(Prec p) {
  return static_cast<Prec>(static_cast<uint8_t>(p) + 1);
}

struct BinOpSpelling {
  TextView chars;
  Prec prec;
};

// Longest spelling first: `<<=` must not be read as `<`.
constexpr BinOpSpelling kBinOps[] = {
    {"<<=", Prec::Assign}, {">>=", Prec::Assign}, {"..=", Prec::Range},  {"||", Prec::Or},
    {"&&", Prec::And},     {"==", Prec::Compare}, {"!=", Prec::Compare}, {"<=", Prec::Compare},
    {">=", Prec::Compare}, {"<<", Prec::Shift},   {">>", Prec::Shift},   {"+=", Prec::Assign},
    {"-=", Prec::Assign},  {"*=", Prec::Assign},  {"/=", Prec::Assign},  {"%=", Prec::Assign},
    {"^=", Prec::Assign},  {"&=", Prec::Assign},  {"|=", Prec::Assign},  {"..", Prec::Range},
    {"=", Prec::Assign},   {"<", Prec::Compare},  {">", Prec::Compare},  {"|", Prec::BitOr},
    {"^", Prec::BitXor},   {"&", Prec::BitAnd},   {"+", Prec::Arith},    {"-", Prec::Arith},
    {"*", Prec::Term},     {"/", Prec::Term},     {"%", Prec::Term},
};

struct BinOp {
  Prec prec;
  uint8_t len;  // punctuation tokens; 0 for `as`
};

// The binary operator at the cursor, if any. `=>`, `...` and `->` end an expression.
Opt<BinOp> peek_binop(const Cursor& c) {
  if (c.peek_ident("as")) return BinOp{Prec::Cast, 0};
  if (c.peek_puncts("=>") || c.peek_puncts("...") || c.peek_puncts("->")) return none;
  for (const BinOpSpelling& op : kBinOps) {
    if (c.peek_puncts(op.chars)) return BinOp{op.prec, static_cast<uint8_t>(op.chars.size())};
  }
  return none;
}

// Words that can start an expression although they are keywords.
constexpr TextView kExprKeywords[] = {
    "async", "break", "const",  "continue", "crate",  "false", "for",  "if",
    "let",   "loop",  "match",  "move",     "return", "self",  "Self", "static",
    "super", "true",  "unsafe", "while",    "yield",  "_",
};

bool is_expr_keyword(TextView word) {
  for (TextView k : kExprKeywords) {
    if (k == word) return true;
  }
  return false;
}

bool peek_label(const Cursor& c) {
  return c.peek_lifetime();
}
bool peek_labeled_expr(const Cursor& c) {
  return c.peek_lifetime() && c.peek_nth_punct(2, ':');
}

// Whether the next token can begin an expression (for the optional operands of `break`,
// `return`, ranges).
bool can_begin_expr(const Cursor& c, ExprRestriction r) {
  if (c.eof()) return false;
  TokenIndex i = c.peek();
  const TokenStream& ts = c.stream();
  switch (ts.kind(i)) {
    case TokenKind::Literal:
      return true;
    case TokenKind::Ident: {
      TextView w = ts.text(i);
      return !is_keyword(w) || is_expr_keyword(w);
    }
    case TokenKind::Group:
      return ts.delimiter(i) != Delimiter::Brace || r != ExprRestriction::NoStruct;
    case TokenKind::Punct:
      switch (ts.punct_char(i)) {
        case '!':
        case '-':
        case '*':
        case '&':
        case '|':
        case '<':
        case '#':
          return true;
        case '.':
          return c.peek_puncts("..");
        case ':':
          return c.peek_puncts("::");
        case '\'':
          return c.peek_lifetime();
        default:
          return false;
      }
  }
  return false;
}

// What the caller of a sub-expression needs to know about it.
struct Shape {
  Shape() = default;
  Shape(Failure /*failed*/) : ok(false) {}  // NOLINT: a failed step converts by design

  ExprKind kind = ExprKind::Other;
  bool ok = true;
  bool block_like = false;  // a block, `if`, `match`, loop, or brace macro: ends a statement
  TokenIndex lit = kNoToken;
  PathId path = kNoNode;
};

Shape other(bool block_like = false) {
  Shape s;
  s.block_like = block_like;
  return s;
}

Failure fail_expected(ParseCtx& x, std::initializer_list<TextView> puncts) {
  Lookahead look(x.c);
  for (TextView s : puncts) look.peek_puncts(s);
  return failure(x, look.error());
}

// Calls into the other grammar areas, which keep their errors in the same context.
bool sub_type(ParseCtx& x, bool bounds) {
  return (bounds ? read_type(x) : read_type_no_bounds(x)) != kNoNode;
}
bool sub_generic_params(ParseCtx& x) {
  TokenRange params;
  return read_generic_params(x, params);
}
bool sub_pat(ParseCtx& x, bool top_alt) {
  return (top_alt ? read_pat(x) : read_pat_no_top_alt(x)) != kNoNode;
}
bool sub_inner_attrs(ParseCtx& x) {
  Vec<Attribute> attrs;
  return read_inner_attributes(x, attrs);
}

bool peek_brace_at(const Cursor& c, uint32_t n) {
  TokenIndex t = c.peek_nth(n);
  return t < c.scope_end() && c.stream().is_group(t) && c.stream().delimiter(t) == Delimiter::Brace;
}

bool expect_brace(ParseCtx& x) {
  if (x.c.peek_group(Delimiter::Brace)) return true;
  return failure_here(x, "expected curly braces");
}

Shape parse_assoc(ParseCtx& x, ExprRestriction r, Prec min);
Shape parse_operand(ParseCtx& x, ExprRestriction r, Prec min);
Shape parse_assoc_rest(ParseCtx& x, ExprRestriction r, Prec min, Shape lhs);
Shape parse_unary(ParseCtx& x, ExprRestriction r);
Shape parse_postfix_rest(ParseCtx& x, Shape e);
Shape parse_primary(ParseCtx& x, ExprRestriction r);
Shape parse_block_shape(ParseCtx& x);
Shape parse_stmt_like_expr(ParseCtx& x);

// Expression at the weakest precedence, unrestricted: what delimiters hold.
Shape parse_inner_expr(ParseCtx& x) {
  return parse_assoc(x, ExprRestriction::None, Prec::Assign);
}

// (Expression (`,` Expression)* `,`?)?   -- the content of a group
bool parse_expr_list(ParseCtx& x) {
  while (!x.c.eof()) {
    if (!parse_inner_expr(x).ok) return false;
    if (x.c.eof()) break;
    if (x.c.eat_punct(',') == kNoToken) return failure_here(x, "expected `,`");
  }
  return true;
}

// `(` ExpressionList `)`, or the same in brackets
bool parse_delimited_expr_list(ParseCtx& x) {
  return in_group(x, [&] { return parse_expr_list(x); });
}

// Expression, weakest binding `min`: RangeTo | UnaryExpression (BinaryOperator ...)*
Shape parse_assoc(ParseCtx& x, ExprRestriction r, Prec min) {
  return x.p.nest(
      [&]() -> Shape {
        if (min <= Prec::Range && x.c.peek_puncts("..")) {
          // RangeToExpr: `..` Expression? | `..=` Expression
          if (x.c.peek_puncts("...")) return failure_here(x, "expected expression");
          bool inclusive = x.c.peek_puncts("..=");
          x.c.bump_n(inclusive ? 3 : 2);
          if ((inclusive || can_begin_expr(x.c, r)) && !parse_operand(x, r, Prec::Or).ok) {
            return Failure{};
          }
          return parse_assoc_rest(x, r, Prec::Assign > min ? Prec::Assign : min, other());
        }
        return parse_operand(x, r, min);
      },
      [&]() -> Shape { return failure(x, x.p.too_deep()); });
}

// An operand and the operators after it that bind at least `min`. Called directly for the
// right operand of a left-associative operator: that recursion is bounded by the number of
// precedence levels and needs no depth of its own.
Shape parse_operand(ParseCtx& x, ExprRestriction r, Prec min) {
  Shape lhs = parse_unary(x, r);
  if (!lhs.ok) return lhs;
  return parse_assoc_rest(x, r, min, lhs);
}

// (BinaryOperator Operand | `as` TypeNoBounds)*, each operator binding at least `min`
Shape parse_assoc_rest(ParseCtx& x, ExprRestriction r, Prec min, Shape lhs) {
  for (;;) {
    Opt<BinOp> op = peek_binop(x.c);
    if (!op || op->prec < min) return lhs;
    lhs = other();
    if (op->prec == Prec::Cast) {
      x.c.bump();
      if (!sub_type(x, false)) return Failure{};
      continue;
    }
    x.c.bump_n(op->len);
    Shape rhs;
    switch (op->prec) {
      case Prec::Assign:
        rhs = parse_assoc(x, r, Prec::Assign);
        break;
      case Prec::Range:
        if (op->len == 3 || can_begin_expr(x.c, r)) rhs = parse_operand(x, r, Prec::Or);
        if (rhs.ok) {
          // Ranges do not chain: a second `..` is left for the caller to reject.
          Opt<BinOp> after = peek_binop(x.c);
          if (after && after->prec == Prec::Range) return lhs;
        }
        break;
      case Prec::Compare:
        rhs = parse_operand(x, r, next(Prec::Compare));
        if (rhs.ok) {
          Opt<BinOp> after = peek_binop(x.c);
          if (after && after->prec == Prec::Compare) {
            return failure_here(x, "comparison operators cannot be chained");
          }
        }
        break;
      default:
        rhs = parse_operand(x, r, next(op->prec));
        break;
    }
    if (!rhs.ok) return rhs;
  }
}

// UnaryExpression: OuterAttribute* (`-` | `!` | `*` | `&` `mut`? | `&` `raw` (`const`|`mut`))*
//                  PostfixExpression
Shape parse_unary(ParseCtx& x, ExprRestriction r) {
  Cursor& c = x.c;
  bool prefixed = false;
  for (;; prefixed = true) {
    if (c.peek_punct('#')) {
      if (!peek_outer_attribute(c)) break;
      if (!sub_outer_attrs(x)) return Failure{};
    } else if (c.peek_punct('-') || c.peek_punct('!') || c.peek_punct('*')) {
      c.bump();
    } else if (c.peek_punct('&')) {
      c.bump();
      if (c.peek_ident("raw") && (c.peek_nth_ident(1, "const") || c.peek_nth_ident(1, "mut"))) {
        c.bump_n(2);
      } else {
        c.eat_ident("mut");
      }
    } else {
      break;
    }
  }
  Shape e = parse_primary(x, r);
  if (!e.ok) return e;
  e = parse_postfix_rest(x, e);
  if (!e.ok || !prefixed) return e;
  return other();
}

// A tuple index after `.`: `0`, or `0.1` which the lexer reads as one float.
bool is_tuple_index(TextView text) {
  bool dot = false;
  bool digit_after_dot = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch >= '0' && ch <= '9') {
      digit_after_dot = dot;
    } else if (ch == '.' && !dot && i > 0) {
      dot = true;
    } else {
      return false;
    }
  }
  return !text.empty() && (!dot || digit_after_dot);
}

// `.` (`await` | TupleIndex | IDENT (`::` GenericArgs)? CallArgs?)   -- after the dot
bool parse_dot_member(ParseCtx& x) {
  Cursor& c = x.c;
  const TokenStream& ts = c.stream();
  if (c.peek_literal() && is_tuple_index(ts.text(c.peek()))) {
    c.bump();
    return true;
  }
  if (c.peek_ident("await")) {
    c.bump();
    return true;
  }
  if (!c.peek_ident() || is_keyword(ts.text(c.peek()))) {
    return failure_here(x, "expected identifier, `await` or a tuple index");
  }
  c.bump();
  if (c.peek_puncts("::")) {
    c.bump_n(2);
    if (read_generic_args(x) == kNoNode) return false;
    if (!c.peek_group(Delimiter::Parenthesis)) return failure_here(x, "expected parentheses");
  }
  return !c.peek_group(Delimiter::Parenthesis) || parse_delimited_expr_list(x);
}

// PostfixExpression: Primary (`?` | `.` Member | CallArgs | `[` Expression `]`)*
Shape parse_postfix_rest(ParseCtx& x, Shape e) {
  Cursor& c = x.c;
  for (;; e = other()) {
    if (c.peek_punct('?')) {
      c.bump();
    } else if (c.peek_punct('.') && !c.peek_puncts("..")) {
      c.bump();
      if (!parse_dot_member(x)) return Failure{};
    } else if (c.peek_group(Delimiter::Parenthesis)) {
      if (!parse_delimited_expr_list(x)) return Failure{};
    } else if (c.peek_group(Delimiter::Bracket)) {
      if (!in_group(x, [&] { return parse_inner_expr(x).ok; })) return Failure{};
    } else {
      return e;
    }
  }
}

// StructExprFields: (OuterAttribute* (IDENT | TUPLE_INDEX) (`:` Expression)? `,`)*
//                   (`..` Expression?)?
bool parse_struct_fields(ParseCtx& x) {
  Cursor& c = x.c;
  while (!c.eof()) {
    if (!sub_outer_attrs(x)) return false;
    if (c.peek_puncts("..")) {
      c.bump_n(2);
      return c.eof() || parse_inner_expr(x).ok;
    }
    bool named = c.peek_ident();
    if (!named &&
        !(c.peek_literal() && classify_literal(c.stream().text(c.peek())) == LitKind::Int)) {
      return failure_here(x, "expected identifier");
    }
    c.bump();
    if (c.eat_punct(':') != kNoToken) {
      if (!parse_inner_expr(x).ok) return false;
    } else if (!named) {
      return failure_here(x, "expected `:`");
    }
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) return failure_here(x, "expected `,`");
  }
  return true;
}

// ClosureParameters: ClosureParam (`,` ClosureParam)* `,`? `|`   -- after the opening `|`
// ClosureParam: OuterAttribute* PatternNoTopAlt (`:` Type)?
bool parse_closure_params(ParseCtx& x) {
  Cursor& c = x.c;
  while (c.eat_punct('|') == kNoToken) {
    if (!sub_outer_attrs(x) || !sub_pat(x, false)) return false;
    if (c.eat_punct(':') != kNoToken && !sub_type(x, true)) return false;
    if (c.eat_punct(',') == kNoToken && !c.peek_punct('|')) return fail_expected(x, {",", "|"});
  }
  return true;
}

// ClosureExpression: `static`? `async`? `move`? (`||` | `|` ClosureParameters)
//                    (Expression | `->` Type BlockExpression)
Shape parse_closure(ParseCtx& x, ExprRestriction r) {
  Cursor& c = x.c;
  c.eat_ident("static");
  c.eat_ident("async");
  c.eat_ident("move");
  if (c.eat_puncts("||") == kNoToken) {
    if (c.eat_punct('|') == kNoToken) return fail_expected(x, {"|", "||"});
    if (!parse_closure_params(x)) return Failure{};
  }
  if (c.eat_puncts("->") != kNoToken) {
    if (!sub_type(x, true) || !expect_brace(x)) return Failure{};
    return parse_block_shape(x);
  }
  Shape body = parse_assoc(x, r, Prec::Assign);
  if (!body.ok) return body;
  return other();
}

// Condition: Expression without struct literals (`let` Pattern `=` Scrutinee included)
// followed by the block it guards.
bool parse_condition_and_block(ParseCtx& x) {
  return parse_assoc(x, ExprRestriction::NoStruct, Prec::Assign).ok && expect_brace(x) &&
         parse_block_shape(x).ok;
}

// IfExpression: `if` Condition BlockExpression (`else` (BlockExpression | IfExpression))?
// An `else if` chain is read in a loop, however long.
Shape parse_if(ParseCtx& x) {
  Cursor& c = x.c;
  do {
    c.bump();  // `if`
    if (!parse_condition_and_block(x)) return Failure{};
    if (c.eat_ident("else") == kNoToken) return other(true);
  } while (c.peek_ident("if"));
  if (!c.peek_group(Delimiter::Brace)) {
    Lookahead look(c);
    look.peek_group(Delimiter::Brace);
    look.peek_ident("if");
    return failure(x, look.error());
  }
  if (!parse_block_shape(x).ok) return Failure{};
  return other(true);
}

// MatchArm: OuterAttribute* Pattern (`if` Expression)? `=>` Expression `,`?
//           (the comma is required after a body that is not block-like, unless last)
bool parse_match_arms(ParseCtx& x) {
  Cursor& c = x.c;
  if (!sub_inner_attrs(x)) return false;
  while (!c.eof()) {
    if (!sub_outer_attrs(x) || !sub_pat(x, true)) return false;
    if (c.eat_ident("if") != kNoToken && !parse_inner_expr(x).ok) return false;
    if (c.eat_puncts("=>") == kNoToken) {
      Lookahead look(c);
      look.peek_puncts("=>");
      look.peek_ident("if");
      look.peek_punct('|');
      return failure(x, look.error());
    }
    Shape body = parse_stmt_like_expr(x);
    if (!body.ok) return false;
    if (c.eat_punct(',') == kNoToken && !body.block_like && !c.eof()) {
      return fail_expected(x, {",", "}"});
    }
  }
  return true;
}

// MatchExpression: `match` Scrutinee `{` InnerAttribute* MatchArm* `}`
// An arm's body can be another `match` without any group between: this level counts itself.
Shape parse_match(ParseCtx& x) {
  return x.p.nest(
      [&]() -> Shape {
        x.c.bump();  // `match`
        if (!parse_assoc(x, ExprRestriction::NoStruct, Prec::Assign).ok || !expect_brace(x) ||
            !in_group(x, [&] { return parse_match_arms(x); })) {
          return Failure{};
        }
        return other(true);
      },
      [&]() -> Shape { return failure(x, x.p.too_deep()); });
}

// LoopExpression: LoopLabel? (`loop` Block | `while` Condition Block
//                 | `for` Pattern `in` Expression Block | Block)
Shape parse_loop(ParseCtx& x) {
  Cursor& c = x.c;
  if (peek_labeled_expr(c)) c.bump_n(3);
  if (c.eat_ident("while") != kNoToken) {
    if (!parse_condition_and_block(x)) return Failure{};
    return other(true);
  }
  if (c.eat_ident("for") != kNoToken) {
    if (!sub_pat(x, true)) return Failure{};
    if (c.eat_ident("in") == kNoToken) return failure_here(x, "expected `in`");
    if (!parse_condition_and_block(x)) return Failure{};
    return other(true);
  }
  if (c.eat_ident("loop") == kNoToken && !c.peek_group(Delimiter::Brace)) {
    Lookahead look(c);
    look.peek_ident("loop");
    look.peek_ident("while");
    look.peek_ident("for");
    look.peek_group(Delimiter::Brace);
    return failure(x, look.error());
  }
  if (!expect_brace(x) || !parse_block_shape(x).ok) return Failure{};
  return other(true);
}

// `let` Pattern `=` Scrutinee   -- the scrutinee stops before `&&` and `||`
Shape parse_let(ParseCtx& x, ExprRestriction r) {
  Cursor& c = x.c;
  c.bump();  // `let`
  if (!sub_pat(x, true)) return Failure{};
  if (!c.peek_punct('=') || c.peek_puncts("==") || c.peek_puncts("=>")) {
    return failure_here(x, "expected `=`");
  }
  c.bump();
  if (!parse_assoc(x, r, Prec::Compare).ok) return Failure{};
  return other();
}

// `break` LIFETIME? Expression? | `continue` LIFETIME? | `return` Expression?
// | `yield` Expression?
Shape parse_jump(ParseCtx& x, ExprRestriction r) {
  Cursor& c = x.c;
  bool is_continue = c.peek_ident("continue");
  bool takes_label = is_continue || c.peek_ident("break");
  c.bump();
  if (takes_label && peek_label(c) && !peek_labeled_expr(c)) c.bump_n(2);
  if (!is_continue && can_begin_expr(c, r) && !parse_assoc(x, r, Prec::Assign).ok) {
    return Failure{};
  }
  return other();
}

bool peek_macro_bang(const Cursor& c) {
  return c.peek_punct('!') && !c.peek_puncts("!=");
}

// MacroInvocation tail: `!` DelimitedGroup
bool parse_macro_tail(ParseCtx& x) {
  Cursor& c = x.c;
  c.bump();  // `!`
  Lookahead look(c);
  if (look.peek_group(Delimiter::Parenthesis) || look.peek_group(Delimiter::Bracket) ||
      look.peek_group(Delimiter::Brace)) {
    c.bump();
    return true;
  }
  return failure(x, look.error());
}

// PathExpression | MacroInvocation | StructExpression
Shape parse_path_start(ParseCtx& x, ExprRestriction r) {
  Cursor& c = x.c;
  PathId path = read_path(x, PathStyle::Expr);
  if (path == kNoNode) return Failure{};
  if (peek_macro_bang(c)) {
    bool brace = peek_brace_at(c, 1);
    if (!parse_macro_tail(x)) return Failure{};
    return other(brace);
  }
  if (c.peek_group(Delimiter::Brace) && r != ExprRestriction::NoStruct) {
    if (!in_group(x, [&] { return parse_struct_fields(x); })) return Failure{};
    return other();
  }
  Shape s;
  s.kind = ExprKind::Path;
  s.path = path;
  return s;
}

// ArrayExpression: `[` (Expression (`,` Expression)* `,`? | Expression `;` Expression)? `]`
bool parse_array_contents(ParseCtx& x) {
  Cursor& c = x.c;
  if (c.eof()) return true;
  if (!parse_inner_expr(x).ok) return false;
  if (c.eat_punct(';') != kNoToken) return parse_inner_expr(x).ok;
  if (c.eof()) return true;
  if (c.eat_punct(',') == kNoToken) return fail_expected(x, {",", ";"});
  return parse_expr_list(x);
}

// `async` `move`? BlockExpression, or an async closure
Shape parse_async(ParseCtx& x, ExprRestriction r) {
  Cursor& c = x.c;
  bool move = c.peek_nth_ident(1, "move");
  uint32_t after = move ? 2 : 1;
  if (peek_brace_at(c, after)) {
    c.bump_n(after);
    return parse_block_shape(x);
  }
  if (c.peek_nth_punct(after, '|')) return parse_closure(x, r);
  c.bump_n(after);
  Lookahead look(c);
  look.peek_group(Delimiter::Brace);
  look.peek_punct('|');
  if (!move) look.peek_ident("move");
  return failure(x, look.error());
}

// Primary expressions introduced by a word.
Shape parse_word(ParseCtx& x, ExprRestriction r, TextView w) {
  Cursor& c = x.c;
  if (w == "if") return parse_if(x);
  if (w == "match") return parse_match(x);
  if (w == "loop" || w == "while") return parse_loop(x);
  if (w == "for") {
    if (!c.peek_nth_punct(1, '<')) return parse_loop(x);
    // ClosureBinder: `for` GenericParams, then the closure
    c.bump();
    if (!sub_generic_params(x)) return Failure{};
    return parse_closure(x, r);
  }
  if (w == "let") return parse_let(x, r);
  if (w == "break" || w == "continue" || w == "return" || w == "yield") return parse_jump(x, r);
  if (w == "move" || w == "static") return parse_closure(x, r);
  if (w == "async") return parse_async(x, r);
  if (w == "unsafe" || w == "const") {
    c.bump();
    if (!expect_brace(x)) return Failure{};
    return parse_block_shape(x);
  }
  if (w == "_") {
    c.bump();
    return other();
  }
  if (is_keyword(w) && !is_path_keyword(w)) return failure_here(x, "expected expression");
  return parse_path_start(x, r);
}

// PrimaryExpression: LITERAL | `true` | `false` | PathExpression | StructExpression
//   | MacroInvocation | TupleExpression | GroupedExpression | ArrayExpression | BlockExpression
//   | ClosureExpression | the keyword-led expressions (`if`, `match`, loops, jumps, `let`...)
Shape parse_primary(ParseCtx& x, ExprRestriction r) {
  Cursor& c = x.c;
  if (c.eof()) return failure_here(x, "expected expression");
  const TokenStream& ts = c.stream();
  TokenIndex i = c.peek();
  Shape s;
  switch (ts.kind(i)) {
    case TokenKind::Literal:
      c.bump();
      s.kind = ExprKind::Lit;
      s.lit = i;
      return s;
    case TokenKind::Ident: {
      TextView w = ts.text(i);
      if (w == "true" || w == "false") {
        c.bump();
        s.kind = ExprKind::Lit;
        s.lit = i;
        return s;
      }
      return parse_word(x, r, w);
    }
    case TokenKind::Group:
      switch (ts.delimiter(i)) {
        case Delimiter::Parenthesis:  // TupleExpression | GroupedExpression
          if (!parse_delimited_expr_list(x)) return Failure{};
          return other();
        case Delimiter::Bracket:
          if (!in_group(x, [&] { return parse_array_contents(x); })) return Failure{};
          return other();
        case Delimiter::Brace:
          return parse_block_shape(x);
        case Delimiter::None:
          break;
      }
      break;
    case TokenKind::Punct:
      if (c.peek_punct('|')) return parse_closure(x, r);
      if (peek_labeled_expr(c)) return parse_loop(x);
      if (c.peek_puncts("::") || c.peek_punct('<')) return parse_path_start(x, r);
      break;
  }
  return failure_here(x, "expected expression");
}

// Block-like expressions that end a statement (and a match arm) by themselves.
bool peek_block_like(const Cursor& c) {
  if (c.peek_group(Delimiter::Brace) || peek_labeled_expr(c)) return true;
  if (c.peek_ident("if") || c.peek_ident("match") || c.peek_ident("loop") ||
      c.peek_ident("while")) {
    return true;
  }
  if (c.peek_ident("for")) return !c.peek_nth_punct(1, '<');
  if (c.peek_ident("unsafe") || c.peek_ident("const")) return peek_brace_at(c, 1);
  if (c.peek_ident("async")) {
    return peek_brace_at(c, 1) || (c.peek_nth_ident(1, "move") && peek_brace_at(c, 2));
  }
  return false;
}

// An expression where a statement stands (also a match arm's body): a block-like expression
// ends it unless `.` or `?` continues it, as in `match x {}.len()`; `m! {}` counts as one.
// A statement that starts with a path reads it once: reading it again after a look-ahead
// would double the work at every level of nesting inside it.
Shape parse_stmt_like_expr(ParseCtx& x) {
  Cursor& c = x.c;
  Shape head;
  if (peek_block_like(c)) {
    head = parse_primary(x, ExprRestriction::None);
  } else if (c.peek_ident() && !is_keyword(c.stream().text(c.peek()))) {
    head = parse_path_start(x, ExprRestriction::None);
    if (head.ok && !head.block_like) {
      head = parse_postfix_rest(x, head);
      if (!head.ok) return head;
      return parse_assoc_rest(x, ExprRestriction::None, Prec::Assign, head);
    }
  } else {
    return parse_inner_expr(x);
  }
  if (!head.ok) return head;
  if (!(c.peek_punct('.') && !c.peek_puncts("..")) && !c.peek_punct('?')) return head;
  Shape post = parse_postfix_rest(x, head);
  if (!post.ok) return post;
  return parse_assoc_rest(x, ExprRestriction::None, Prec::Assign, other());
}

// Item keywords, after which a statement is an item that is skipped as tokens.
constexpr TextView kItemKeywords[] = {
    "fn", "struct", "enum", "trait", "impl", "mod", "use", "extern", "static", "type", "pub",
};

bool peek_item(const Cursor& c) {
  for (TextView k : kItemKeywords) {
    if (c.peek_ident(k)) {
      // `static ||` and `static move ||` are closures.
      return k != "static" || !(c.peek_nth_punct(1, '|') || c.peek_nth_ident(1, "move"));
    }
  }
  if (c.peek_ident("const")) return !peek_brace_at(c, 1);  // `const {` is a block expression
  if (c.peek_ident("unsafe") || c.peek_ident("async")) {
    return c.peek_nth_ident(1, "fn") || c.peek_nth_ident(1, "impl") ||
           c.peek_nth_ident(1, "trait") || c.peek_nth_ident(1, "extern") ||
           c.peek_nth_ident(1, "unsafe") || c.peek_nth_ident(1, "mod");
  }
  if (c.peek_ident("union") || c.peek_ident("auto")) {
    TokenIndex t = c.peek_nth(1);
    return t < c.scope_end() && c.stream().is_ident(t);
  }
  return c.peek_ident("macro_rules") && c.peek_nth_punct(1, '!');
}

// Item: skipped to its end, a `;` or (for items that hold no expression) a brace group.
void skip_item(Cursor& c) {
  if (c.peek_ident("macro_rules")) {
    c.bump_n(2);
    if (c.peek_ident()) c.bump();
    bool brace = c.peek_group(Delimiter::Brace);
    if (!c.eof()) c.bump();
    if (!brace) c.eat_punct(';');
    return;
  }
  // Constants, statics, type aliases and imports may hold braces before their `;`.
  Cursor look = c;
  for (;;) {
    if (look.peek_ident("pub")) {
      look.bump();
      if (look.peek_group(Delimiter::Parenthesis)) look.bump();
    } else if (look.peek_ident("unsafe") || look.peek_ident("default") || look.peek_ident("safe")) {
      look.bump();
    } else {
      break;
    }
  }
  bool semicolon_only = look.peek_ident("static") || look.peek_ident("type") ||
                        look.peek_ident("use") ||
                        (look.peek_ident("extern") && look.peek_nth_ident(1, "crate"));
  if (look.peek_ident("const")) {
    semicolon_only = !(look.peek_nth_ident(1, "fn") || look.peek_nth_ident(1, "unsafe") ||
                       look.peek_nth_ident(1, "async") || look.peek_nth_ident(1, "extern"));
  }
  while (!c.eof()) {
    if (c.eat_punct(';') != kNoToken) return;
    bool brace = c.peek_group(Delimiter::Brace);
    c.bump();
    if (brace && !semicolon_only) return;
  }
}

// LetStatement: `let` Pattern (`:` Type)? (`=` Expression (`else` BlockExpression)?)? `;`
bool parse_let_stmt(ParseCtx& x) {
  Cursor& c = x.c;
  c.bump();  // `let`
  if (!sub_pat(x, true)) return false;
  if (c.eat_punct(':') != kNoToken && !sub_type(x, true)) return false;
  if (c.peek_punct('=') && !c.peek_puncts("==")) {
    c.bump();
    if (!parse_inner_expr(x).ok) return false;
    if (c.eat_ident("else") != kNoToken && !(expect_brace(x) && parse_block_shape(x).ok)) {
      return false;
    }
  }
  if (c.eat_punct(';') != kNoToken) return true;
  return failure_here(x, "expected `;`");
}

// Statement: `;` | OuterAttribute* (LetStatement | Item | ExpressionStatement)
bool parse_stmt(ParseCtx& x) {
  Cursor& c = x.c;
  if (c.eat_punct(';') != kNoToken) return true;
  if (c.peek_punct('#') && !sub_outer_attrs(x)) return false;
  if (c.peek_ident("let")) return parse_let_stmt(x);
  if (peek_item(c)) {
    skip_item(c);
    return true;
  }
  Shape e = parse_stmt_like_expr(x);
  if (!e.ok) return false;
  if (c.eat_punct(';') != kNoToken || c.eof() || e.block_like) return true;
  return failure_here(x, "expected `;`");
}

// Statements, after the block's inner attributes
bool parse_block_contents(ParseCtx& x) {
  if (!sub_inner_attrs(x)) return false;
  while (!x.c.eof()) {
    if (!parse_stmt(x)) return false;
  }
  return true;
}

// BlockExpression: `{` InnerAttribute* Statements? `}`   -- at a brace group
Shape parse_block_shape(ParseCtx& x) {
  return x.p.nest(
      [&]() -> Shape {
        if (!in_group(x, [&] { return parse_block_contents(x); })) return Failure{};
        return other(true);
      },
      [&]() -> Shape { return failure(x, x.p.too_deep()); });
}

ExprId finish(ParseCtx& x, const Shape& shape, TokenIndex begin) {
  if (!shape.ok) return kNoNode;
  return x.p.ast.exprs.add(ExprNode{shape.kind, x.p.range_from(begin), shape.lit, shape.path});
}

}  // namespace

ExprId read_expr(ParseCtx& x, ExprRestriction restriction) {
  TokenIndex begin = x.c.pos();
  Shape shape = parse_assoc(x, restriction, Prec::Assign);
  return finish(x, shape, begin);
}

ExprId read_block(ParseCtx& x) {
  TokenIndex begin = x.c.pos();
  if (!expect_brace(x)) return kNoNode;
  Shape shape = parse_block_shape(x);
  return finish(x, shape, begin);
}

Result<ExprId> parse_expr(Parser& p, ExprRestriction restriction) {
  ParseCtx x(p);
  return result_of(x, read_expr(x, restriction));
}

Result<ExprId> parse_block(Parser& p) {
  ParseCtx x(p);
  return result_of(x, read_block(x));
}

}  // namespace syntax
