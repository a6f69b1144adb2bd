#pragma once

// The annotated function as read: attributes, visibility and signature as syntax trees, and the
// body as raw statements that are never parsed, so whatever the compiler could tokenize passes
// through unchanged and its errors are reported at the user's own tokens.

#include "syntax/ast.h"
#include "syntax/ast_item.h"
#include "syntax/macro_error.h"
#include "syntax/nesting_limit.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace vornix::entry {

struct BraceToken {
  syntax::Span whole;
  syntax::Span open;
  syntax::Span close;
};

// A view of the body, borrowed from an `ItemFn`.
struct Body {
  const syntax::TokenStream* source;
  const syntax::Vec<syntax::TokenRange>* stmts;
  BraceToken brace_token;

  // One brace group, at the span of the body's braces as written, holding every statement.
  void print(syntax::TokenStream& out) const;
};

class ItemFn {
 public:
  // OuterAttribute* Visibility FunctionSignature `{` InnerAttribute* Statement-tokens `}`, under
  // the whole-input rule. Keeps `item` as the storage every node points into.
  static syntax::Result<ItemFn> parse(syntax::TokenStream item, syntax::NestingLimit nesting = {});

  // Outer attributes, then the body's leading inner attributes (still inner), in source order.
  [[nodiscard]] syntax::Vec<const syntax::Attribute*> attrs() const;
  [[nodiscard]] const syntax::Vec<syntax::Attribute>& outer_attrs() const { return outer_attrs_; }
  [[nodiscard]] const syntax::Vec<syntax::Attribute>& inner_attrs() const { return inner_attrs_; }
  [[nodiscard]] const syntax::Visibility& vis() const { return vis_; }
  [[nodiscard]] const syntax::Signature& sig() const { return sig_; }
  [[nodiscard]] syntax::Signature& sig() { return sig_; }
  // Statements cut at top-level semicolons: whole trees of `source()`, none empty, each but the
  // last ending in `;`.
  [[nodiscard]] const syntax::Vec<syntax::TokenRange>& stmts() const { return stmts_; }
  [[nodiscard]] Body body() const { return {&source_, &stmts_, brace_token_}; }
  [[nodiscard]] const BraceToken& brace_token() const { return brace_token_; }
  [[nodiscard]] const syntax::TokenStream& source() const { return source_; }
  [[nodiscard]] const syntax::Ast& ast() const { return ast_; }

  // The whole function: outer attributes, inner attributes made outer, `header`, visibility,
  // signature, and a brace group (at the body's span) holding `setup` then `runtime_block`.
  [[nodiscard]] syntax::TokenStream into_tokens(syntax::TokenStream header,
                                                syntax::TokenStream setup,
                                                syntax::TokenStream runtime_block) &&;

 private:
  ItemFn() = default;

  syntax::TokenStream source_;
  syntax::Ast ast_;
  syntax::Vec<syntax::Attribute> outer_attrs_;
  syntax::Visibility vis_;
  syntax::Signature sig_;
  BraceToken brace_token_;
  syntax::Vec<syntax::Attribute> inner_attrs_;
  syntax::Vec<syntax::TokenRange> stmts_;
};

}  // namespace vornix::entry
