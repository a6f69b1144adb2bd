#include "tools/compile_errors.h"

#include <string>

#include "syntax/literal.h"

namespace vornix::tool {

using syntax::Span;
using syntax::TokenIndex;
using syntax::TokenStream;

namespace {

bool is_string_group(const TokenStream& ts, TokenIndex group) {
  return ts.is_group(group) && ts.group_end(group) == group + 2 && ts.is_literal(group + 1);
}

std::string literal_value(const TokenStream& ts, TokenIndex i) {
  if (ts.literal_form(i) == syntax::LiteralForm::StringValue) return std::string(ts.text(i));
  return syntax::string_literal_value(ts.text(i)).value_or(std::string(ts.text(i)));
}

bool is_path_sep_before(const TokenStream& ts, TokenIndex i) {
  return i >= 2 && ts.is_punct(i - 1, ':') && ts.is_punct(i - 2, ':');
}

}  // namespace

std::vector<Diagnostic> find_compile_errors(const SourceView& view, const TokenStream& ts,
                                            std::string_view origin) {
  std::vector<Diagnostic> found;
  for (TokenIndex i = 0; i + 2 < ts.size(); ++i) {
    if (!ts.is_ident(i, "compile_error") || !ts.is_punct(i + 1, '!') ||
        !is_string_group(ts, i + 2)) {
      continue;
    }
    TokenIndex start = i;
    if (start >= 3 && is_path_sep_before(ts, start) &&
        (ts.is_ident(start - 3, "core") || ts.is_ident(start - 3, "std"))) {
      start -= 3;
      if (is_path_sep_before(ts, start)) start -= 2;
    }
    Span start_span = ts.span(start);
    Span end_span = ts.span(i + 3);
    Diagnostic diagnostic{literal_value(ts, i + 3),
                          ByteRange{view.resolve(start_span).lo, view.resolve(end_span).hi},
                          {}};
    if (start_span.resolution == 0) {
      diagnostic.notes.push_back(
          {"note", "this error originates in " + std::string(origin) +
                       " (in Nightly builds, run with -Z macro-backtrace for more info)"});
    }
    found.push_back(std::move(diagnostic));
  }
  return found;
}

}  // namespace vornix::tool
