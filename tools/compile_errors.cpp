/*
 * Finds the `compile_error!` invocations that a single expansion wrote and turns each into a
 * diagnostic. The scan goes over token indices, matches the name, `!` and a group holding one
 * string, then widens the start backwards over a path prefix from the same expansion. The
 * diagnostic later resolves the recorded start and message tokens to a source range.
 */
#include "tools/compile_errors.h"

#include <optional>
#include <string>

#include "tools/token_origins.h"

namespace vornix::tool {

using syntax::Span;
using syntax::TokenIndex;
using syntax::TokenStream;

namespace {

bool is_written_path_sep_before(const TokenStream& ts, TokenIndex i, uint32_t expansion) {
  // The test on i comes first so that i - 2 cannot go below zero.
  return i >= 2 && ts.is_punct(i - 1, ':') && ts.is_punct(i - 2, ':') &&
         written_by(ts, i - 1) == expansion && written_by(ts, i - 2) == expansion;
}

// `compile_error ! { "message" }` at `i`, all written by one expansion, which it returns.
std::optional<uint32_t> written_invocation_at(const TokenStream& ts, TokenIndex i) {
  // A group end of i + 4 means that the group holds exactly one token, the message at i + 3.
  if (i + 3 >= ts.size() || !ts.is_ident(i, "compile_error") || !ts.is_punct(i + 1, '!') ||
      !ts.is_group(i + 2) || ts.group_end(i + 2) != i + 4 || !ts.is_literal(i + 3) ||
      ts.literal_form(i + 3) != syntax::LiteralForm::StringValue) {
    return std::nullopt;
  }
  std::optional<uint32_t> expansion = written_by(ts, i);
  // The empty case is ruled out first, because two empty optionals compare equal and unstamped
  // tokens would otherwise match.
  if (!expansion || written_by(ts, i + 1) != expansion || written_by(ts, i + 3) != expansion) {
    return std::nullopt;
  }
  return expansion;
}

}  // namespace

std::vector<WrittenError> find_written_errors(const TokenStream& ts) {
  std::vector<WrittenError> found;
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    std::optional<uint32_t> expansion = written_invocation_at(ts, i);
    if (!expansion) continue;
    TokenIndex start = i;
    // For `::core::compile_error!` with the name at 5, `core` is at 2 and start becomes 2, then 0
    // once the leading `::` is taken in.
    if (is_written_path_sep_before(ts, start, *expansion) && start >= 3 &&
        (ts.is_ident(start - 3, "core") || ts.is_ident(start - 3, "std")) &&
        written_by(ts, start - 3) == expansion) {
      start -= 3;
      if (is_written_path_sep_before(ts, start, *expansion)) start -= 2;
    }
    found.push_back({start, i + 3, *expansion});
  }
  return found;
}

Diagnostic error_diagnostic(const SourceView& view, const TokenStream& ts,
                            const WrittenError& error, std::string_view origin) {
  Span start_span = ts.span(error.start);
  Diagnostic diagnostic{
      std::string(ts.text(error.message)),
      ByteRange{view.resolve(start_span).lo, view.resolve(ts.span(error.message)).hi},
      {}};
  if (start_span.resolution == 0) {
    diagnostic.notes.push_back(
        {"note", "this error originates in " + std::string(origin) +
                     " (in Nightly builds, run with -Z macro-backtrace for more info)"});
  }
  return diagnostic;
}

}  // namespace vornix::tool
