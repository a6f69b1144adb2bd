// Expressions: read exactly far enough to know where one ends and whether it is a lone literal
// or path. Nothing inside is kept but the token range of the whole.
//
// Precedence climbing over Rust's binary operators; prefix operators are read in a loop and
// every construct that nests (groups, blocks, closures, right operands) goes through
// `parse_assoc`, which holds the depth guard.

#include <string_view>
#include <vector>

#include "syntax/literal.h"
#include "syntax/parser.h"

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
  std::string_view chars;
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
std::optional<BinOp> peek_binop(const Cursor& c) {
  if (c.peek_ident("as")) return BinOp{Prec::Cast, 0};
  if (c.peek_puncts("=>") || c.peek_puncts("...") || c.peek_puncts("->")) return std::nullopt;
  for (const BinOpSpelling& op : kBinOps) {
    if (c.peek_puncts(op.chars)) return BinOp{op.prec, static_cast<uint8_t>(op.chars.size())};
  }
  return std::nullopt;
}

// What the caller of a sub-expression needs to know about it.
struct Shape {
  ExprKind kind = ExprKind::Other;
  TokenIndex lit = kNoToken;
  PathId path = kNoNode;
  bool block_like = false;  // a block, `if`, `match`, loop, or brace macro: ends a statement
};

Shape other(bool block_like = false) {
  return Shape{ExprKind::Other, kNoToken, kNoNode, block_like};
}

// Words that can start an expression although they are keywords.
constexpr std::string_view kExprKeywords[] = {
    "async", "break", "const",  "continue", "crate",  "false", "for",  "if",
    "let",   "loop",  "match",  "move",     "return", "self",  "Self", "static",
    "super", "true",  "unsafe", "while",    "yield",  "_",
};

bool is_expr_keyword(std::string_view word) {
  for (std::string_view k : kExprKeywords) {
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
      std::string_view w = ts.text(i);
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

Result<Shape> parse_assoc(Parser& p, ExprRestriction r, Prec min);
Result<Shape> parse_operand(Parser& p, ExprRestriction r, Prec min);
Result<Shape> parse_assoc_rest(Parser& p, ExprRestriction r, Prec min, Shape lhs);
Result<Shape> parse_unary(Parser& p, ExprRestriction r);
Result<Shape> parse_postfix_rest(Parser& p, Shape e);
Result<Shape> parse_primary(Parser& p, ExprRestriction r);
Result<Shape> parse_block_shape(Parser& p);
Result<Shape> parse_stmt_like_expr(Parser& p);

// Expression at the weakest precedence, unrestricted: what delimiters hold.
Result<Shape> parse_inner_expr(Parser& p) {
  return parse_assoc(p, ExprRestriction::None, Prec::Assign);
}

// (Expression (`,` Expression)* `,`?)?   -- the content of a group
Status parse_expr_list(Parser& p) {
  while (!p.cursor.eof()) {
    auto e = parse_inner_expr(p);
    if (!e.ok()) return std::move(e).error();
    if (p.cursor.eof()) break;
    if (p.cursor.eat_punct(',') == kNoToken) return p.cursor.error("expected `,`");
  }
  return ok_status();
}

// `(` ExpressionList `)`, or the same in brackets
Status parse_delimited_expr_list(Parser& p) {
  return p.in_group(p.cursor.peek(), [&] { return parse_expr_list(p); });
}

Status expect_brace(Parser& p) {
  Lookahead look(p.cursor);
  if (look.peek_group(Delimiter::Brace)) return ok_status();
  return look.error();
}

// The operand of a left-associative operator: binds tighter than the operator, so this
// recursion is as deep as there are precedence levels, and takes no depth of its own.
Result<Shape> parse_operand(Parser& p, ExprRestriction r, Prec min) {
  auto lhs = parse_unary(p, r);
  if (!lhs.ok()) return lhs;
  return parse_assoc_rest(p, r, min, *lhs);
}

// Expression, weakest binding `min`: PrefixRange | UnaryExpression (BinaryOperator ...)*
Result<Shape> parse_assoc(Parser& p, ExprRestriction r, Prec min) {
  Parser::DepthGuard guard(p);
  if (!guard.ok()) return p.too_deep();
  if (min <= Prec::Range && (p.cursor.peek_puncts("..=") || p.cursor.peek_puncts(".."))) {
    // RangeToExpr: `..` Expr?  |  `..=` Expr
    bool inclusive = p.cursor.peek_puncts("..=");
    if (p.cursor.peek_puncts("...")) return p.cursor.error("expected expression");
    p.cursor.bump_n(inclusive ? 3 : 2);
    if (inclusive || can_begin_expr(p.cursor, r)) {
      auto hi = parse_operand(p, r, Prec::Or);
      if (!hi.ok()) return hi;
    }
    return parse_assoc_rest(p, r, Prec::Assign > min ? Prec::Assign : min, other());
  }
  auto lhs = parse_unary(p, r);
  if (!lhs.ok()) return lhs;
  return parse_assoc_rest(p, r, min, *lhs);
}

// (BinaryOperator Operand | `as` TypeNoBounds)*, each operator binding at least `min`
Result<Shape> parse_assoc_rest(Parser& p, ExprRestriction r, Prec min, Shape lhs) {
  for (;;) {
    std::optional<BinOp> op = peek_binop(p.cursor);
    if (!op || op->prec < min) return lhs;
    lhs = other();
    if (op->prec == Prec::Cast) {
      p.cursor.bump();
      auto type = parse_type_no_bounds(p);
      if (!type.ok()) return std::move(type).error();
      continue;
    }
    p.cursor.bump_n(op->len);
    switch (op->prec) {
      case Prec::Assign: {
        auto rhs = parse_assoc(p, r, Prec::Assign);
        if (!rhs.ok()) return rhs;
        break;
      }
      case Prec::Range: {
        bool inclusive = op->len == 3;
        if (inclusive || can_begin_expr(p.cursor, r)) {
          auto rhs = parse_operand(p, r, Prec::Or);
          if (!rhs.ok()) return rhs;
        }
        // Ranges do not chain: a second `..` is left for the caller to reject.
        std::optional<BinOp> after = peek_binop(p.cursor);
        if (after && after->prec == Prec::Range) return lhs;
        break;
      }
      case Prec::Compare: {
        auto rhs = parse_operand(p, r, next(Prec::Compare));
        if (!rhs.ok()) return rhs;
        std::optional<BinOp> after = peek_binop(p.cursor);
        if (after && after->prec == Prec::Compare) {
          return p.cursor.error("comparison operators cannot be chained");
        }
        break;
      }
      default: {
        auto rhs = parse_operand(p, r, next(op->prec));
        if (!rhs.ok()) return rhs;
        break;
      }
    }
  }
}

// UnaryExpression: OuterAttribute* (`-` | `!` | `*` | `&` `mut`? | `&` `raw` (`const`|`mut`))*
//                  PostfixExpression
Result<Shape> parse_unary(Parser& p, ExprRestriction r) {
  bool prefixed = false;
  Cursor& c = p.cursor;
  for (;;) {
    if (peek_outer_attribute(c)) {
      std::vector<Attribute> attrs;
      Status s = parse_outer_attributes(p, attrs);
      if (!s.ok()) return std::move(s).error();
      prefixed = true;
    } else if (c.peek_punct('-') || c.peek_punct('!') || c.peek_punct('*')) {
      c.bump();
      prefixed = true;
    } else if (c.peek_punct('&')) {
      c.bump();
      if (c.peek_ident("raw") && (c.peek_nth_ident(1, "const") || c.peek_nth_ident(1, "mut"))) {
        c.bump_n(2);
      } else {
        c.eat_ident("mut");
      }
      prefixed = true;
    } else {
      break;
    }
  }
  auto e = parse_primary(p, r);
  if (!e.ok()) return e;
  auto post = parse_postfix_rest(p, *e);
  if (!post.ok() || !prefixed) return post;
  return other();
}

// A tuple index after `.`: `0`, or `0.1` which the lexer reads as one float.
bool is_tuple_index(std::string_view text) {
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

// PostfixExpression: Primary (`?` | `.` `await` | `.` TupleIndex | `.` IDENT (`::` GenericArgs)?
//                    CallArgs? | CallArgs | `[` Expression `]`)*
Result<Shape> parse_postfix_rest(Parser& p, Shape e) {
  Cursor& c = p.cursor;
  for (;;) {
    if (c.peek_punct('?')) {
      c.bump();
    } else if (c.peek_punct('.') && !c.peek_puncts("..")) {
      c.bump();
      const TokenStream& ts = c.stream();
      if (c.peek_literal() && is_tuple_index(ts.text(c.peek()))) {
        c.bump();
      } else if (c.peek_ident() && (!is_keyword(ts.text(c.peek())) || c.peek_ident("await"))) {
        bool await = c.peek_ident("await");
        c.bump();
        if (!await && c.peek_puncts("::")) {
          c.bump_n(2);
          auto args = parse_generic_args(p);
          if (!args.ok()) return std::move(args).error();
          if (!c.peek_group(Delimiter::Parenthesis)) return c.error("expected parentheses");
        }
        if (!await && c.peek_group(Delimiter::Parenthesis)) {
          Status s = parse_delimited_expr_list(p);
          if (!s.ok()) return std::move(s).error();
        }
      } else {
        return c.error("expected identifier, `await` or a tuple index");
      }
    } else if (c.peek_group(Delimiter::Parenthesis)) {
      Status s = parse_delimited_expr_list(p);
      if (!s.ok()) return std::move(s).error();
    } else if (c.peek_group(Delimiter::Bracket)) {
      auto index = p.in_group(c.peek(), [&] { return parse_inner_expr(p); });
      if (!index.ok()) return index;
    } else {
      return e;
    }
    e = other();
  }
}

// StructExprFields: (OuterAttribute* (IDENT | TUPLE_INDEX) (`:` Expression)? `,`)*
//                   (`..` Expression?)?
Status parse_struct_fields(Parser& p) {
  Cursor& c = p.cursor;
  while (!c.eof()) {
    std::vector<Attribute> attrs;
    Status s = parse_outer_attributes(p, attrs);
    if (!s.ok()) return s;
    if (c.peek_puncts("..")) {
      c.bump_n(2);
      if (!c.eof()) {
        auto base = parse_inner_expr(p);
        if (!base.ok()) return std::move(base).error();
      }
      return ok_status();
    }
    bool named = c.peek_ident();
    if (!named &&
        !(c.peek_literal() && classify_literal(c.stream().text(c.peek())) == LitKind::Int)) {
      return c.error("expected identifier");
    }
    c.bump();
    if (c.eat_punct(':') != kNoToken) {
      auto value = parse_inner_expr(p);
      if (!value.ok()) return std::move(value).error();
    } else if (!named) {
      return c.error("expected `:`");
    }
    if (c.eof()) break;
    if (c.eat_punct(',') == kNoToken) return c.error("expected `,`");
  }
  return ok_status();
}

// ClosureExpression: `static`? `async`? `move`? (`||` | `|` ClosureParams? `|`)
//                    (Expression | `->` Type BlockExpression)
Result<Shape> parse_closure(Parser& p, ExprRestriction r) {
  Cursor& c = p.cursor;
  c.eat_ident("static");
  c.eat_ident("async");
  c.eat_ident("move");
  if (c.eat_puncts("||") == kNoToken) {
    if (c.eat_punct('|') == kNoToken) {
      Lookahead look(c);
      look.peek_punct('|');
      look.peek_puncts("||");
      return look.error();
    }
    // ClosureParam: OuterAttribute* PatternNoTopAlt (`:` Type)?
    while (c.eat_punct('|') == kNoToken) {
      std::vector<Attribute> attrs;
      Status s = parse_outer_attributes(p, attrs);
      if (!s.ok()) return std::move(s).error();
      auto pat = parse_pat_no_top_alt(p);
      if (!pat.ok()) return std::move(pat).error();
      if (c.eat_punct(':') != kNoToken) {
        auto type = parse_type(p);
        if (!type.ok()) return std::move(type).error();
      }
      if (c.eat_punct(',') == kNoToken && !c.peek_punct('|')) {
        Lookahead look(c);
        look.peek_punct(',');
        look.peek_punct('|');
        return look.error();
      }
    }
  }
  if (c.eat_puncts("->") != kNoToken) {
    auto type = parse_type(p);
    if (!type.ok()) return std::move(type).error();
    Status brace = expect_brace(p);
    if (!brace.ok()) return std::move(brace).error();
    return parse_block_shape(p);
  }
  auto body = parse_assoc(p, r, Prec::Assign);
  if (!body.ok()) return body;
  return other();
}

// Condition: Expression without struct literals (`let` Pattern `=` Scrutinee included)
Status parse_condition(Parser& p) {
  auto cond = parse_assoc(p, ExprRestriction::NoStruct, Prec::Assign);
  if (!cond.ok()) return std::move(cond).error();
  return ok_status();
}

// IfExpression: `if` Condition BlockExpression (`else` (BlockExpression | IfExpression))?
// An `else if` chain is read in a loop, however long.
Result<Shape> parse_if(Parser& p) {
  Cursor& c = p.cursor;
  for (;;) {
    c.bump();  // `if`
    Status cond = parse_condition(p);
    if (!cond.ok()) return std::move(cond).error();
    Status brace = expect_brace(p);
    if (!brace.ok()) return std::move(brace).error();
    auto then = parse_block_shape(p);
    if (!then.ok()) return then;
    if (c.eat_ident("else") == kNoToken) return other(true);
    if (c.peek_ident("if")) continue;
    Lookahead look(c);
    if (!look.peek_group(Delimiter::Brace) && !look.peek_ident("if")) return look.error();
    auto otherwise = parse_block_shape(p);
    if (!otherwise.ok()) return otherwise;
    return other(true);
  }
}

// MatchArm: OuterAttribute* Pattern (`if` Expression)? `=>` Expression `,`?
//           (the comma is required after a body that is not block-like, unless last)
Status parse_match_arms(Parser& p) {
  Cursor& c = p.cursor;
  std::vector<Attribute> attrs;
  Status inner = parse_inner_attributes(p, attrs);
  if (!inner.ok()) return inner;
  while (!c.eof()) {
    attrs.clear();
    Status outer = parse_outer_attributes(p, attrs);
    if (!outer.ok()) return outer;
    auto pat = parse_pat(p);
    if (!pat.ok()) return std::move(pat).error();
    if (c.eat_ident("if") != kNoToken) {
      auto guard = parse_inner_expr(p);
      if (!guard.ok()) return std::move(guard).error();
    }
    if (c.eat_puncts("=>") == kNoToken) {
      Lookahead look(c);
      look.peek_puncts("=>");
      look.peek_ident("if");
      look.peek_punct('|');
      return look.error();
    }
    auto body = parse_stmt_like_expr(p);
    if (!body.ok()) return std::move(body).error();
    if (c.eat_punct(',') == kNoToken && !body->block_like && !c.eof()) {
      Lookahead look(c);
      look.peek_punct(',');
      look.peek_punct('}');
      return look.error();
    }
  }
  return ok_status();
}

// MatchExpression: `match` Scrutinee `{` InnerAttribute* MatchArm* `}`
Result<Shape> parse_match(Parser& p) {
  p.cursor.bump();  // `match`
  auto scrutinee = parse_assoc(p, ExprRestriction::NoStruct, Prec::Assign);
  if (!scrutinee.ok()) return scrutinee;
  Status brace = expect_brace(p);
  if (!brace.ok()) return std::move(brace).error();
  Status arms = p.in_group(p.cursor.peek(), [&] { return parse_match_arms(p); });
  if (!arms.ok()) return std::move(arms).error();
  return other(true);
}

// LoopExpression: LoopLabel? (`loop` Block | `while` Condition Block
//                 | `for` Pattern `in` Expression Block | Block)
Result<Shape> parse_loop(Parser& p) {
  Cursor& c = p.cursor;
  if (peek_labeled_expr(c)) c.bump_n(3);
  if (c.eat_ident("while") != kNoToken) {
    Status cond = parse_condition(p);
    if (!cond.ok()) return std::move(cond).error();
  } else if (c.eat_ident("for") != kNoToken) {
    auto pat = parse_pat(p);
    if (!pat.ok()) return std::move(pat).error();
    if (c.eat_ident("in") == kNoToken) return c.error("expected `in`");
    auto iter = parse_assoc(p, ExprRestriction::NoStruct, Prec::Assign);
    if (!iter.ok()) return iter;
  } else if (c.eat_ident("loop") == kNoToken && !c.peek_group(Delimiter::Brace)) {
    Lookahead look(c);
    look.peek_ident("loop");
    look.peek_ident("while");
    look.peek_ident("for");
    look.peek_group(Delimiter::Brace);
    return look.error();
  }
  Status brace = expect_brace(p);
  if (!brace.ok()) return std::move(brace).error();
  auto body = parse_block_shape(p);
  if (!body.ok()) return body;
  return other(true);
}

// `let` Pattern `=` Scrutinee   -- the scrutinee stops before `&&` and `||`
Result<Shape> parse_let(Parser& p, ExprRestriction r) {
  Cursor& c = p.cursor;
  c.bump();  // `let`
  auto pat = parse_pat(p);
  if (!pat.ok()) return std::move(pat).error();
  if (!c.peek_punct('=') || c.peek_puncts("==") || c.peek_puncts("=>")) {
    return c.error("expected `=`");
  }
  c.bump();
  auto scrutinee = parse_assoc(p, r, Prec::Compare);
  if (!scrutinee.ok()) return scrutinee;
  return other();
}

// `break` LIFETIME? Expression? | `continue` LIFETIME? | `return` Expression?
// | `yield` Expression?
Result<Shape> parse_jump(Parser& p, ExprRestriction r) {
  Cursor& c = p.cursor;
  bool is_continue = c.peek_ident("continue");
  bool takes_label = is_continue || c.peek_ident("break");
  c.bump();
  if (takes_label && peek_label(c) && !peek_labeled_expr(c)) c.bump_n(2);
  if (!is_continue && can_begin_expr(c, r)) {
    auto value = parse_assoc(p, r, Prec::Assign);
    if (!value.ok()) return value;
  }
  return other();
}

// MacroInvocation tail: `!` DelimitedGroup
Status parse_macro_tail(Parser& p) {
  Cursor& c = p.cursor;
  c.bump();  // `!`
  Lookahead look(c);
  if (look.peek_group(Delimiter::Parenthesis) || look.peek_group(Delimiter::Bracket) ||
      look.peek_group(Delimiter::Brace)) {
    c.bump();
    return ok_status();
  }
  return look.error();
}

bool peek_macro_bang(const Cursor& c) {
  return c.peek_punct('!') && !c.peek_puncts("!=");
}

// PathExpression | MacroInvocation | StructExpression
Result<Shape> parse_path_start(Parser& p, ExprRestriction r) {
  Cursor& c = p.cursor;
  auto path = parse_path(p, PathStyle::Expr);
  if (!path.ok()) return std::move(path).error();
  if (peek_macro_bang(c)) {
    bool brace = c.peek_nth(1) < c.scope_end() && c.stream().is_group(c.peek_nth(1)) &&
                 c.stream().delimiter(c.peek_nth(1)) == Delimiter::Brace;
    Status s = parse_macro_tail(p);
    if (!s.ok()) return std::move(s).error();
    return other(brace);
  }
  if (c.peek_group(Delimiter::Brace) && r != ExprRestriction::NoStruct) {
    Status s = p.in_group(c.peek(), [&] { return parse_struct_fields(p); });
    if (!s.ok()) return std::move(s).error();
    return other();
  }
  return Shape{ExprKind::Path, kNoToken, *path, false};
}

// ArrayExpression: `[` (Expression (`,` Expression)* `,`? | Expression `;` Expression)? `]`
Status parse_array_contents(Parser& p) {
  if (p.cursor.eof()) return ok_status();
  auto first = parse_inner_expr(p);
  if (!first.ok()) return std::move(first).error();
  if (p.cursor.eat_punct(';') != kNoToken) {
    auto len = parse_inner_expr(p);
    if (!len.ok()) return std::move(len).error();
    return ok_status();
  }
  if (p.cursor.eof()) return ok_status();
  if (p.cursor.eat_punct(',') == kNoToken) {
    Lookahead look(p.cursor);
    look.peek_punct(',');
    look.peek_punct(';');
    return look.error();
  }
  return parse_expr_list(p);
}

Result<Shape> parse_primary(Parser& p, ExprRestriction r) {
  Cursor& c = p.cursor;
  if (c.eof()) return c.error("expected expression");
  const TokenStream& ts = c.stream();
  TokenIndex i = c.peek();
  switch (ts.kind(i)) {
    case TokenKind::Literal:
      c.bump();
      return Shape{ExprKind::Lit, i, kNoNode, false};
    case TokenKind::Group:
      switch (ts.delimiter(i)) {
        case Delimiter::Parenthesis: {
          // TupleExpression | GroupedExpression
          Status s = parse_delimited_expr_list(p);
          if (!s.ok()) return std::move(s).error();
          return other();
        }
        case Delimiter::Bracket: {
          Status s = p.in_group(i, [&] { return parse_array_contents(p); });
          if (!s.ok()) return std::move(s).error();
          return other();
        }
        case Delimiter::Brace:
          return parse_block_shape(p);
        case Delimiter::None:
          break;
      }
      break;
    case TokenKind::Punct:
      if (c.peek_punct('|')) return parse_closure(p, r);
      if (peek_labeled_expr(c)) return parse_loop(p);
      if (c.peek_puncts("::") || c.peek_punct('<')) return parse_path_start(p, r);
      break;
    case TokenKind::Ident: {
      std::string_view w = ts.text(i);
      if (w == "true" || w == "false") {
        c.bump();
        return Shape{ExprKind::Lit, i, kNoNode, false};
      }
      if (w == "if") return parse_if(p);
      if (w == "match") return parse_match(p);
      if (w == "loop" || w == "while") return parse_loop(p);
      if (w == "for") {
        if (c.peek_nth_punct(1, '<')) {
          // ClosureBinder: `for` GenericParams closure
          c.bump();
          auto params = parse_generic_params(p);
          if (!params.ok()) return std::move(params).error();
          return parse_closure(p, r);
        }
        return parse_loop(p);
      }
      if (w == "let") return parse_let(p, r);
      if (w == "break" || w == "continue" || w == "return" || w == "yield") {
        return parse_jump(p, r);
      }
      if (w == "move" || w == "static") return parse_closure(p, r);
      if (w == "async") {
        // AsyncBlockExpression: `async` `move`? Block, or an async closure
        bool move = c.peek_nth_ident(1, "move");
        uint32_t after = move ? 2 : 1;
        TokenIndex t = c.peek_nth(after);
        if (t < c.scope_end() && ts.is_group(t) && ts.delimiter(t) == Delimiter::Brace) {
          c.bump_n(after);
          return parse_block_shape(p);
        }
        if (c.peek_nth_punct(after, '|')) return parse_closure(p, r);
        c.bump_n(after);
        Lookahead look(c);
        look.peek_group(Delimiter::Brace);
        look.peek_punct('|');
        if (!move) look.peek_ident("move");
        return look.error();
      }
      if (w == "unsafe" || w == "const") {
        c.bump();
        Status brace = expect_brace(p);
        if (!brace.ok()) return std::move(brace).error();
        return parse_block_shape(p);
      }
      if (w == "_") {
        c.bump();
        return other();
      }
      if (is_keyword(w) && !is_path_keyword(w)) break;
      return parse_path_start(p, r);
    }
  }
  return c.error("expected expression");
}

// Block-like expressions that end a statement (and a match arm) by themselves.
bool peek_block_like(const Cursor& c) {
  if (c.peek_group(Delimiter::Brace) || peek_labeled_expr(c)) return true;
  if (c.peek_ident("if") || c.peek_ident("match") || c.peek_ident("loop") ||
      c.peek_ident("while")) {
    return true;
  }
  if (c.peek_ident("for")) return !c.peek_nth_punct(1, '<');
  auto brace_at = [&](uint32_t n) {
    TokenIndex t = c.peek_nth(n);
    return t < c.scope_end() && c.stream().is_group(t) &&
           c.stream().delimiter(t) == Delimiter::Brace;
  };
  if (c.peek_ident("unsafe") || c.peek_ident("const")) return brace_at(1);
  if (c.peek_ident("async")) return brace_at(1) || (c.peek_nth_ident(1, "move") && brace_at(2));
  return false;
}

// An expression where a statement stands (also a match arm's body): a block-like expression
// ends it unless `.` or `?` continues it, as in `match x {}.len()`; `m! {}` counts as one.
Result<Shape> parse_stmt_like_expr(Parser& p) {
  Cursor& c = p.cursor;
  Result<Shape> head = other();
  if (peek_block_like(c)) {
    head = parse_primary(p, ExprRestriction::None);
  } else if (c.peek_ident() && !is_keyword(c.stream().text(c.peek()))) {
    Cursor saved = c;
    auto path = parse_path(p, PathStyle::Expr);
    if (path.ok() && peek_macro_bang(c) && c.peek_nth(1) < c.scope_end() &&
        c.stream().is_group(c.peek_nth(1)) &&
        c.stream().delimiter(c.peek_nth(1)) == Delimiter::Brace) {
      c.bump_n(2);
      head = other(true);
    } else {
      c = saved;
      return parse_inner_expr(p);
    }
  } else {
    return parse_inner_expr(p);
  }
  if (!head.ok()) return head;
  if (!(c.peek_punct('.') && !c.peek_puncts("..")) && !c.peek_punct('?')) return head;
  auto post = parse_postfix_rest(p, *head);
  if (!post.ok()) return post;
  return parse_assoc_rest(p, ExprRestriction::None, Prec::Assign, other());
}

// Item keywords, after which a statement is an item that is skipped as tokens.
constexpr std::string_view kItemKeywords[] = {
    "fn", "struct", "enum", "trait", "impl", "mod", "use", "extern", "static", "type", "pub",
};

bool peek_item(const Cursor& c) {
  for (std::string_view k : kItemKeywords) {
    if (c.peek_ident(k)) {
      // `static ||` and `static move ||` are closures.
      return k != "static" || !(c.peek_nth_punct(1, '|') || c.peek_nth_ident(1, "move"));
    }
  }
  if (c.peek_ident("const")) {
    // `const {` is a block expression.
    TokenIndex t = c.peek_nth(1);
    return !(t < c.scope_end() && c.stream().is_group(t) &&
             c.stream().delimiter(t) == Delimiter::Brace);
  }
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
  bool semicolon_only = false;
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
  if (look.peek_ident("static") || look.peek_ident("type") || look.peek_ident("use")) {
    semicolon_only = true;
  } else if (look.peek_ident("const")) {
    semicolon_only = !(look.peek_nth_ident(1, "fn") || look.peek_nth_ident(1, "unsafe") ||
                       look.peek_nth_ident(1, "async") || look.peek_nth_ident(1, "extern"));
  } else if (look.peek_ident("extern") && look.peek_nth_ident(1, "crate")) {
    semicolon_only = true;
  }
  while (!c.eof()) {
    if (c.eat_punct(';') != kNoToken) return;
    bool brace = c.peek_group(Delimiter::Brace);
    c.bump();
    if (brace && !semicolon_only) return;
  }
}

// Statement: `;` | OuterAttribute* (LetStatement | Item | ExpressionStatement)
// LetStatement: `let` Pattern (`:` Type)? (`=` Expression (`else` BlockExpression)?)? `;`
Status parse_stmt(Parser& p) {
  Cursor& c = p.cursor;
  if (c.eat_punct(';') != kNoToken) return ok_status();
  std::vector<Attribute> attrs;
  Status a = parse_outer_attributes(p, attrs);
  if (!a.ok()) return a;
  if (c.eat_ident("let") != kNoToken) {
    auto pat = parse_pat(p);
    if (!pat.ok()) return std::move(pat).error();
    if (c.eat_punct(':') != kNoToken) {
      auto type = parse_type(p);
      if (!type.ok()) return std::move(type).error();
    }
    if (c.peek_punct('=') && !c.peek_puncts("==")) {
      c.bump();
      auto init = parse_inner_expr(p);
      if (!init.ok()) return std::move(init).error();
      if (c.eat_ident("else") != kNoToken) {
        Status brace = expect_brace(p);
        if (!brace.ok()) return brace;
        auto otherwise = parse_block_shape(p);
        if (!otherwise.ok()) return std::move(otherwise).error();
      }
    }
    if (c.eat_punct(';') != kNoToken) return ok_status();
    return c.error("expected `;`");
  }
  if (peek_item(c)) {
    skip_item(c);
    return ok_status();
  }
  auto e = parse_stmt_like_expr(p);
  if (!e.ok()) return std::move(e).error();
  if (c.eat_punct(';') != kNoToken || c.eof() || e->block_like) return ok_status();
  return c.error("expected `;`");
}

// Statements, after the block's inner attributes
Status parse_block_contents(Parser& p) {
  std::vector<Attribute> attrs;
  Status inner = parse_inner_attributes(p, attrs);
  if (!inner.ok()) return inner;
  while (!p.cursor.eof()) {
    Status s = parse_stmt(p);
    if (!s.ok()) return s;
  }
  return ok_status();
}

// BlockExpression: `{` InnerAttribute* Statements? `}`   -- at a brace group
Result<Shape> parse_block_shape(Parser& p) {
  Parser::DepthGuard guard(p);
  if (!guard.ok()) return p.too_deep();
  Status s = p.in_group(p.cursor.peek(), [&] { return parse_block_contents(p); });
  if (!s.ok()) return std::move(s).error();
  return other(true);
}

ExprId add_expr(Parser& p, const Shape& shape, TokenIndex begin) {
  ExprNode node{shape.kind, p.range_from(begin), shape.lit, shape.path};
  return Ast::add(p.ast.exprs, std::move(node));
}

}  // namespace

// Strict and reserved keywords of the 2018 and later editions.
constexpr std::string_view kKeywords[] = {
    "as",    "async",  "await",    "break",   "const", "continue", "crate", "dyn",    "else",
    "enum",  "extern", "false",    "fn",      "for",   "if",       "impl",  "in",     "let",
    "loop",  "match",  "mod",      "move",    "mut",   "pub",      "ref",   "return", "self",
    "Self",  "static", "struct",   "super",   "trait", "true",     "type",  "unsafe", "use",
    "where", "while",  "abstract", "become",  "box",   "do",       "final", "macro",  "override",
    "priv",  "typeof", "unsized",  "virtual", "yield", "try",      "_",
};

bool is_keyword(std::string_view word) {
  for (std::string_view k : kKeywords) {
    if (k == word) return true;
  }
  return false;
}

bool is_path_keyword(std::string_view word) {
  return word == "crate" || word == "self" || word == "Self" || word == "super";
}

Result<ExprId> parse_expr(Parser& p, ExprRestriction restriction) {
  TokenIndex begin = p.cursor.pos();
  auto shape = parse_assoc(p, restriction, Prec::Assign);
  if (!shape.ok()) return std::move(shape).error();
  return add_expr(p, *shape, begin);
}

Result<ExprId> parse_block(Parser& p) {
  TokenIndex begin = p.cursor.pos();
  Status brace = expect_brace(p);
  if (!brace.ok()) return std::move(brace).error();
  auto shape = parse_block_shape(p);
  if (!shape.ok()) return std::move(shape).error();
  return add_expr(p, *shape, begin);
}

}  // namespace syntax
