#include "src/entry/item_fn.h"

#include "syntax/parser.h"
#include "syntax/printer.h"

namespace vornix::entry {

using syntax::Cursor;
using syntax::Delimiter;
using syntax::Parser;
using syntax::Result;
using syntax::Status;
using syntax::TokenIndex;
using syntax::TokenRange;
using syntax::TokenStream;

namespace {

// The body after its inner attributes, tree by tree as the compiler hands them over: every
// top-level `;` ends the statement it closes (a `;` with nothing before it is a statement of its
// own), and any group, one without delimiters included, is taken whole.
syntax::Vec<TokenRange> cut_statements(const TokenStream& ts, TokenIndex begin, TokenIndex end) {
  syntax::Vec<TokenRange> stmts;
  TokenIndex start = begin;
  for (TokenIndex i = begin; i < end; i = ts.next_tree(i)) {
    if (ts.is_punct(i, ';')) {
      stmts.push_back({start, i + 1});
      start = i + 1;
    }
  }
  if (start < end) stmts.push_back({start, end});
  return stmts;
}

}  // namespace

Result<ItemFn> ItemFn::parse(TokenStream item, syntax::NestingLimit nesting) {
  ItemFn f;
  f.source_ = std::move(item);
  Parser p(f.source_, nesting);
  Status read = syntax::parse_all(p, [&]() -> Status {
    Cursor& c = p.cursor;
    Status outer = syntax::parse_outer_attributes(p, f.outer_attrs_);
    if (!outer.ok()) return outer;
    auto vis = syntax::parse_visibility(p);
    if (!vis.ok()) return std::move(vis).error();
    f.vis_ = *vis;
    auto sig = syntax::parse_signature(p);
    if (!sig.ok()) return std::move(sig).error();
    f.sig_ = std::move(*sig);
    if (!c.peek_group(Delimiter::Brace)) return c.error("expected curly braces");
    TokenIndex brace = c.peek();
    f.brace_token_ = {f.source_.span(brace), f.source_.open_span(brace),
                      f.source_.close_span(brace)};
    Cursor outer_cursor = c;
    c = outer_cursor.enter(brace);
    Status inner = syntax::parse_inner_attributes(p, f.inner_attrs_);
    if (!inner.ok()) return inner;
    f.stmts_ = cut_statements(f.source_, c.pos(), c.scope_end());
    c = outer_cursor;
    c.bump();
    return syntax::ok_status();
  });
  if (!read.ok()) return std::move(read).error();
  f.ast_ = std::move(p.ast);
  return f;
}

syntax::Vec<const syntax::Attribute*> ItemFn::attrs() const {
  syntax::Vec<const syntax::Attribute*> all;
  all.reserve(outer_attrs_.size() + inner_attrs_.size());
  for (const syntax::Attribute& a : outer_attrs_) all.push_back(&a);
  for (const syntax::Attribute& a : inner_attrs_) all.push_back(&a);
  return all;
}

void Body::print(TokenStream& out) const {
  TokenIndex group =
      out.open_group(Delimiter::Brace, brace_token.whole, brace_token.whole, brace_token.whole);
  for (TokenRange stmt : *stmts) out.append_range(*source, stmt);
  out.close_group(group);
}

// The streams are taken by value because the caller hands them over; their tokens are copied
// once into the result, behind the attributes that must come first.
TokenStream ItemFn::into_tokens(
    TokenStream header,              // NOLINT(performance-unnecessary-value-param)
    TokenStream setup,               // NOLINT(performance-unnecessary-value-param)
    TokenStream runtime_block) && {  // NOLINT(performance-unnecessary-value-param)
  TokenStream out;
  for (const syntax::Attribute& a : outer_attrs_) syntax::print_attribute(out, source_, a);
  for (const syntax::Attribute& a : inner_attrs_) {
    syntax::print_attribute(out, source_, a, /*as_outer=*/true);
  }
  out.append(header);
  syntax::print_range(out, source_, vis_.range);
  syntax::print_signature(out, source_, sig_);
  TokenIndex group =
      out.open_group(Delimiter::Brace, brace_token_.whole, brace_token_.whole, brace_token_.whole);
  out.append(setup);
  out.append(runtime_block);
  out.close_group(group);
  return out;
}

}  // namespace vornix::entry
