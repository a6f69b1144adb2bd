#pragma once

// How the grammar areas read: the first error is kept in the `ParseCtx` and every reader
// returns a plain value (false, or no node, on failure). Their recursion frames carry no result
// objects, and the compiler has no result type to build for each kind of node; the `parse_`
// functions of parser.h turn a reader's outcome into a `Result` for the other callers.

#include <utility>

#include "syntax/opt.h"
#include "syntax/parser.h"
#include "syntax/vec.h"

namespace syntax {

// One parse in progress over `p`, reading at its cursor, with the first error once there is one.
struct ParseCtx {
  explicit ParseCtx(Parser& parser) : p(parser), c(parser.cursor) {}

  Parser& p;
  Cursor& c;  // p.cursor
  Opt<MacroError> error;
};

// Keeps `e` unless an error is kept already (the first one wins), and gives false.
inline bool keep_error(ParseCtx& x, MacroError e) {
  if (!x.error) x.error = std::move(e);
  return false;
}

// The value of a failed step once its error is kept: false, or no node of any kind (and a
// failed shape of an expression, expr.cpp).
struct Failure {
  operator bool() const { return false; }  // NOLINT: converts by design
  template <class Id>
  requires kIsNodeId<Id>
  operator Id() const {  // NOLINT: converts by design, to a handle of any kind
    return kNoNode;
  }
};

inline Failure failure(ParseCtx& x, MacroError e) {
  keep_error(x, std::move(e));
  return {};
}
inline Failure failure_here(ParseCtx& x, const char* message) {
  return failure(x, x.c.error(message));
}

// The outcome of a reader for the callers outside the grammar areas: its value, or the error
// it kept.
template <class T>
Result<T> result_of(ParseCtx& x, T value) {
  if (x.error) return std::move(*x.error);
  return value;
}
inline Status status_of(ParseCtx& x) {
  return result_of(x, Unit{});
}

// Requires the end of the scope.
bool expect_end(ParseCtx& x);

// The two halves of `in_group`, out of line so that each use instantiates no more than the call
// between them: enters the delimited group at the cursor and gives the cursor outside it; then
// requires the content to be used up (when the content was read) and moves past the group.
Cursor enter_group(ParseCtx& x);
bool leave_group(ParseCtx& x, const Cursor& outer, bool read);

// Runs `parse` on the content of the delimited group at the cursor, requires the content to
// be used up, and moves past the group.
template <class F>
bool in_group(ParseCtx& x, F&& parse) {
  Cursor outer = enter_group(x);
  return leave_group(x, outer, parse());
}

// The readers of each grammar area, as the areas call one another. Each returns no node (or
// false) on failure, with the error kept in `x`.

// attr.cpp, meta.cpp: OuterAttribute*, InnerAttribute*, Meta
bool read_outer_attributes(ParseCtx& x, Vec<Attribute>& out);
bool read_inner_attributes(ParseCtx& x, Vec<Attribute>& out);
bool read_meta(ParseCtx& x, Meta& meta);
// ty.cpp: Type, TypeNoBounds, TypeParamBounds: TypeParamBound (`+` TypeParamBound)* `+`?, and
// TypeParamBounds? (after the `:` of a generic parameter, where predicate or constraint)
TypeId read_type(ParseCtx& x);
TypeId read_type_no_bounds(ParseCtx& x);
bool read_type_param_bounds(ParseCtx& x);
bool read_opt_type_param_bounds(ParseCtx& x);
// path.cpp: Path, GenericArgs: `<` (GenericArg (`,` GenericArg)* `,`?)? `>`, and
// GenericArgsConst: BlockExpression | LiteralExpression | `-` LiteralExpression (also `true`,
// `false`), the value of a const generic argument or default
PathId read_path(ParseCtx& x, PathStyle style);
GenericArgsId read_generic_args(ParseCtx& x);
ExprId read_const_arg(ParseCtx& x);
// generics.cpp: GenericParams and WhereClause (the range read goes to `range`), ForLifetimes
bool read_generic_params(ParseCtx& x, TokenRange& range);
bool read_where_clause(ParseCtx& x, TokenRange& range);
bool read_for_lifetimes(ParseCtx& x);
// expr.cpp: Expression, BlockExpression
ExprId read_expr(ParseCtx& x, ExprRestriction restriction = ExprRestriction::None);
ExprId read_block(ParseCtx& x);
// pat.cpp: PatternNoTopAlt, Pattern
PatId read_pat_no_top_alt(ParseCtx& x);
PatId read_pat(ParseCtx& x);

// Outer attributes, read and dropped (the readers keep only token ranges).
inline bool sub_outer_attrs(ParseCtx& x) {
  Vec<Attribute> attrs;
  return read_outer_attributes(x, attrs);
}

}  // namespace syntax
