#pragma once

// The Rust syntax parser: grammar areas as free functions over one `Parser`, each in a file of
// its own (attr.cpp, vis.cpp, path.cpp, ty.cpp, generics.cpp, sig.cpp, meta.cpp, expr.cpp,
// pat.cpp). Every function reads from `p.cursor`, adds nodes to `p.ast`, and returns the node
// or the first error (the areas' own readers, which these wrap: syntax/parse_ctx.h). On failure
// the cursor position is unspecified: a caller that wants to try something else forks the
// cursor first (`Cursor saved = p.cursor; ... p.cursor = saved;`).

#include "syntax/ast.h"
#include "syntax/ast_item.h"
#include "syntax/cursor.h"
#include "syntax/keywords.h"
#include "syntax/macro_error.h"
#include "syntax/nesting_limit.h"
#include "syntax/noinline.h"
#include "syntax/opt.h"
#include "syntax/platform/stack.h"
#include "syntax/vec.h"

namespace syntax {

class Parser {
 public:
  explicit Parser(const TokenStream& source, NestingLimit nesting = {})
      : cursor(source), source_(&source), nesting_(nesting) {}
  Parser(const TokenStream& source, Cursor start, NestingLimit nesting = {})
      : cursor(start), source_(&source), nesting_(nesting) {}

  [[nodiscard]] const TokenStream& source() const { return *source_; }

  Cursor cursor;
  Ast ast;

  // One level of nesting: `parse()`, run where the stack has room below it and on a fresh
  // segment where it has not; `on_too_deep()` past the nesting limit or when no segment can be
  // had. Every recursion of the readers passes here.
  template <class F, class E>
  auto nest(F&& parse, E&& on_too_deep) -> decltype(parse()) {
    if (depth_ >= nesting_.depth) return on_too_deep();
    if (has_room()) {
      Level level(*this);
      return parse();
    }
    return nest_elsewhere(parse, on_too_deep);
  }
  [[nodiscard]] MacroError too_deep() const { return cursor.error("nesting too deep"); }

  // Range from `begin` to the current position.
  [[nodiscard]] TokenRange range_from(TokenIndex begin) const { return {begin, cursor.pos()}; }

 private:
  // Counts one level for as long as it lives.
  class Level {
   public:
    explicit Level(Parser& p) : p_(p) { ++p_.depth_; }
    ~Level() { --p_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Parser& p_;
  };

  [[nodiscard]] bool has_room() const {
    const uintptr_t here = platform::stack_position();
    return nesting_.stack.contains(here) && here - nesting_.stack.low > kStackRedZone;
  }

  enum class Elsewhere : uint8_t { Ran, InPlace, TooDeep };

  // Out of line, so that the result kept here stays out of the frames of the recursion.
  template <class F, class E>
  VORNIX_NOINLINE auto nest_elsewhere(F& parse, E& on_too_deep) -> decltype(parse()) {
    Opt<decltype(parse())> result;
    auto run = [&] {
      Level level(*this);
      result = parse();
    };
    switch (go_deeper([](void* r) { (*static_cast<decltype(run)*>(r))(); }, &run)) {
      case Elsewhere::Ran:
        return std::move(*result);
      case Elsewhere::InPlace: {
        Level level(*this);
        return parse();
      }
      case Elsewhere::TooDeep:
        break;
    }
    return on_too_deep();
  }

  // Runs `fn(arg)` on a fresh stack segment, the parser's bounds those of the segment while it
  // runs (syntax/deep_stack.cpp); otherwise tells whether to go on where the parser is.
  Elsewhere go_deeper(void (*fn)(void*), void* arg);

  const TokenStream* source_;
  NestingLimit nesting_;
  uint32_t depth_ = 0;
};

// Whole-input rule: runs `parse` and then requires the end of the scope.
template <class F>
auto parse_all(Parser& p, F&& parse) -> decltype(parse()) {
  auto result = parse();
  if (!result.ok()) return result;
  Status end = p.cursor.expect_end();
  if (!end.ok()) return std::move(end).error();
  return result;
}

// attr.cpp --------------------------------------------------------------------------------------
// OuterAttribute: `#` `[` Meta `]`
Result<Attribute> parse_outer_attribute(Parser& p);
// InnerAttribute: `#` `!` `[` Meta `]`
Result<Attribute> parse_inner_attribute(Parser& p);
// OuterAttribute*
Status parse_outer_attributes(Parser& p, Vec<Attribute>& out);
// InnerAttribute*
Status parse_inner_attributes(Parser& p, Vec<Attribute>& out);
[[nodiscard]] bool peek_outer_attribute(const Cursor& c);
[[nodiscard]] bool peek_inner_attribute(const Cursor& c);

// meta.cpp --------------------------------------------------------------------------------------
// Meta: Path | Path DelimitedGroup | Path `=` Expr      (the keyword `crate` is a path too)
Result<Meta> parse_meta(Parser& p);
// MetaList: (Meta (`,` Meta)* `,`?)?   -- the whole input
Result<Vec<Meta>> parse_meta_list(Parser& p);

// vis.cpp ---------------------------------------------------------------------------------------
// Visibility: (`pub` (`(` (`crate` | `self` | `super` | `in` SimplePath) `)`)?)?
Result<Visibility> parse_visibility(Parser& p);

// path.cpp --------------------------------------------------------------------------------------
enum class PathStyle : uint8_t {
  Expr,  // generic arguments only after `::` (turbofish)
  Type,  // generic arguments with or without `::`, parenthesized arguments
  Mod,   // no generic arguments at all
};
// Path: `::`? PathSegment (`::` PathSegment)*   |  QualifiedPath
Result<PathId> parse_path(Parser& p, PathStyle style);
[[nodiscard]] bool peek_path_start(const Cursor& c);

// ty.cpp ----------------------------------------------------------------------------------------
// Type: TypeNoBounds | ImplTraitType | TraitObjectType
Result<TypeId> parse_type(Parser& p);
// TypeNoBounds: the forms that cannot take `+ Bound`
Result<TypeId> parse_type_no_bounds(Parser& p);

// generics.cpp ----------------------------------------------------------------------------------
// GenericParams: `<` (GenericParam (`,` GenericParam)* `,`?)? `>`
Result<TokenRange> parse_generic_params(Parser& p);
// WhereClause: `where` (WhereClauseItem `,`)* WhereClauseItem?
Result<TokenRange> parse_where_clause(Parser& p);

// sig.cpp ---------------------------------------------------------------------------------------
// FunctionSignature: `const`? `async`? `unsafe`? (`extern` Abi?)? `fn` IDENT GenericParams?
//                    `(` FunctionParameters? `)` FunctionReturnType? WhereClause?
Result<Signature> parse_signature(Parser& p);

// expr.cpp --------------------------------------------------------------------------------------
enum class ExprRestriction : uint8_t {
  None,
  NoStruct,  // conditions and scrutinees: `if x {}` does not read `x {}` as a struct literal
};
// Expression: the full grammar with Rust's precedence; see expr.cpp.
Result<ExprId> parse_expr(Parser& p, ExprRestriction restriction = ExprRestriction::None);
// BlockExpression: `{` InnerAttribute* Statements? `}`
Result<ExprId> parse_block(Parser& p);
// `is_keyword`, `is_path_keyword`: syntax/keywords.h.

// pat.cpp ---------------------------------------------------------------------------------------
// PatternNoTopAlt: one pattern without `|` alternatives at its top level
Result<PatId> parse_pat_no_top_alt(Parser& p);
// Pattern: `|`? PatternNoTopAlt (`|` PatternNoTopAlt)*
Result<PatId> parse_pat(Parser& p);

}  // namespace syntax
