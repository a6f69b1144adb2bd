// `select_priv_clean_pattern`: a branch pattern without its binding modes.

#include "src/select/select.h"
#include "syntax/parser.h"
#include "syntax/vec.h"

namespace vornix::select {

using syntax::PatId;
using syntax::PatKind;
using syntax::PatNode;
using syntax::TokenIndex;
using syntax::TokenStream;

namespace {

void drop_token(TokenIndex& token, syntax::Vec<bool>& removed) {
  if (token == syntax::kNoToken) return;
  removed[token] = true;
  token = syntax::kNoToken;
}

}  // namespace

void clean_pattern(syntax::Ast& ast, PatId pat, syntax::Vec<bool>& removed) {
  // A worklist rather than recursion: patterns nest as deep as the caller's input does.
  syntax::NodeList<PatId> work;
  work.push_back(pat);
  while (!work.empty()) {
    PatNode& node = ast.pats[work.back()];
    work.pop_back();
    switch (node.kind) {
      case PatKind::Ident:
        drop_token(node.by_ref, removed);
        drop_token(node.mutability, removed);
        if (node.sub != syntax::kNoNode) work.push_back(node.sub);
        break;
      case PatKind::Reference:
        drop_token(node.mutability, removed);
        work.push_back(node.sub);
        break;
      case PatKind::Type:
        work.push_back(node.sub);
        break;
      case PatKind::Or:
      case PatKind::Slice:
      case PatKind::Tuple:
      case PatKind::TupleStruct:
      case PatKind::Struct:
        work.append(node.elems);
        break;
      // A parenthesised pattern is kept as written, inside included; the rest have no
      // binding modes of their own that the walk owns.
      case PatKind::Paren:
      case PatKind::ConstBlock:
      case PatKind::Lit:
      case PatKind::Macro:
      case PatKind::Path:
      case PatKind::Range:
      case PatKind::Rest:
      case PatKind::Wild:
        break;
    }
  }
}

TokenStream clean_pattern_macro(TokenStream input, syntax::NestingLimit nesting) {
  syntax::Parser p(input, nesting);
  auto pat = syntax::parse_all(p, [&] { return syntax::parse_pat_no_top_alt(p); });
  // Input that is not exactly one pattern goes back untouched; the parser's error is dropped.
  if (!pat.ok()) return input;

  syntax::Vec<bool> removed(input.size(), false);
  clean_pattern(p.ast, *pat, removed);
  bool any_removed = false;
  for (bool r : removed) any_removed = any_removed || r;
  if (!any_removed) return input;

  // The whole input rather than the pattern's range, so that groups without delimiters around
  // the pattern (a `$p:pat` fragment) are kept too.
  TokenStream out;
  out.append_range_except(input, {0, input.size()}, removed);
  return out;
}

}  // namespace vornix::select
