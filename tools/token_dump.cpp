/*
 * Prints a token stream as one indented line per token, in index order. A group is a token
 * followed by its contents, so a single pass with a stack of group end indices gives the nesting
 * depth without recursion.
 */
#include "tools/token_dump.h"

#include <array>
#include <vector>

namespace vornix::tool {

using syntax::LiteralForm;
using syntax::Spacing;
using syntax::TokenIndex;
using syntax::TokenKind;
using syntax::TokenStream;

std::string dump_tokens(const TokenStream& ts, const SourceView& view) {
  // Indexed by the numeric value of the delimiter, so the order here must match that enumeration;
  // at() throws for a value past the last entry.
  static constexpr std::array<std::string_view, 4> kDelimiters = {"()", "{}", "[]", "none"};
  std::string out;
  std::vector<TokenIndex> ends;  // of the open groups, innermost last
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    while (!ends.empty() && ends.back() == i) ends.pop_back();
    out.append(2 * ends.size(), ' ');
    switch (ts.kind(i)) {
      case TokenKind::Group: {
        out += "Group ";
        out += kDelimiters.at(static_cast<size_t>(ts.delimiter(i)));
        out += " " + view.span_text(ts.span(i));
        // The delimiter spans are printed only when at least one differs from the group's own
        // span.
        if (ts.open_span(i) != ts.span(i) || ts.close_span(i) != ts.span(i)) {
          out += ", open " + view.span_text(ts.open_span(i)) + ", close " +
                 view.span_text(ts.close_span(i));
        }
        // The token at this index is already outside the group. Groups sharing an end, say 5, are
        // popped together before token 5 is indented.
        ends.push_back(ts.group_end(i));
        break;
      }
      case TokenKind::Ident:
        out += "Ident ";
        out += ts.text(i);
        out += " " + view.span_text(ts.span(i));
        break;
      case TokenKind::Punct:
        out += "Punct '";
        out += ts.punct_char(i);
        out += ts.spacing(i) == Spacing::Joint ? "' joint " : "' alone ";
        out += view.span_text(ts.span(i));
        break;
      case TokenKind::Literal:
        out += "Literal ";
        // This form is quoted for printing; the others are printed as stored.
        out += ts.literal_form(i) == LiteralForm::StringValue
                   ? std::string(syntax::quote_string_literal(ts.text(i)))
                   : std::string(ts.text(i));
        out += " " + view.span_text(ts.span(i));
        break;
    }
    out += '\n';
  }
  return out;
}

}  // namespace vornix::tool
