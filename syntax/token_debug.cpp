// The debug forms of token streams declared in syntax/token_stream.h: equality, Rust-like
// source and dumps, for the tests, the command-line tool and their messages. Nothing in an
// expansion calls them, so the macro crate leaves this file out of its build.

#include <cstdio>
#include <utility>

#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace syntax {

bool same_tokens(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (TokenIndex i = 0; i < a.size(); ++i) {
    const Token& x = a[i];
    const Token& y = b[i];
    // `flags` holds the delimiter, the spacing or the literal form, depending on the kind, so this
    // one test covers all three.
    if (x.kind != y.kind || x.flags != y.flags || !(x.span == y.span)) return false;
    switch (x.kind) {
      case TokenKind::Group:
        // Both streams are walked at the same index, so equal ends mean equal nesting. The spans
        // are looked up because `span_index` only names an entry in its own stream's table.
        if (x.group.end != y.group.end || !(a.open_span(i) == b.open_span(i)) ||
            !(a.close_span(i) == b.close_span(i))) {
          return false;
        }
        break;
      case TokenKind::Punct:
        if (x.ch != y.ch) return false;
        break;
      case TokenKind::Ident:
      case TokenKind::Literal:
        if (a.text(i) != b.text(i)) return false;
        break;
    }
  }
  return true;
}

namespace {

// A plain span prints its one handle, as `#7`; a mixed one prints resolution before position, as
// `#7@#9`.
Text span_text(Span s) {
  if (s.is_call_site()) return "call_site";
  char buf[48];
  if (s.is_plain()) {
    std::snprintf(buf, sizeof buf, "#%u", s.position);
  } else {
    std::snprintf(buf, sizeof buf, "#%u@#%u", s.resolution, s.position);
  }
  return buf;
}

}  // namespace

// Walks the flat tokens once, without recursion. `closers` holds the end index and closing
// character of each group entered, innermost last. For example, the tokens of `a::b(c)` come out
// as `a :: b (c)`.
Text to_source(const TokenStream& ts, TokenIndex begin, TokenIndex end) {
  Text out;
  Vec<std::pair<TokenIndex, char>> closers;
  bool glue = true;  // no space before the next token
  auto sep = [&] {
    if (!glue) out += ' ';
    glue = false;
  };
  // The end is tested inside the loop, after the closers, so that a group ending exactly at `end`
  // still gets its closing character.
  for (TokenIndex i = begin;; ++i) {
    // Several groups may end at the same index, as in `((a))`; the stack closes them from the
    // inside out.
    while (!closers.empty() && closers.back().first == i) {
      // A group without delimiters has 0 here: it prints nothing and leaves the spacing as it was.
      if (closers.back().second != 0) {
        out += closers.back().second;
        glue = false;
      }
      closers.pop_back();
    }
    if (i >= end) break;
    switch (ts.kind(i)) {
      case TokenKind::Group: {
        Delimiter d = ts.delimiter(i);
        if (d != Delimiter::None) {
          sep();
          out += open_char(d);
          glue = true;
        }
        // An empty group ends at `i + 1`, so its closer is written at the start of the next round.
        closers.emplace_back(ts.group_end(i), close_char(d));
        break;
      }
      case TokenKind::Punct:
        sep();
        out += ts.punct_char(i);
        glue = ts.spacing(i) == Spacing::Joint;
        break;
      case TokenKind::Ident:
        sep();
        out += ts.text(i);
        break;
      case TokenKind::Literal:
        sep();
        if (ts.literal_form(i) == LiteralForm::StringValue) {
          out += quote_string_literal(ts.text(i));
        } else {
          out += ts.text(i);
        }
        break;
    }
  }
  return out;
}

Text to_source(const TokenStream& ts) {
  return to_source(ts, 0, ts.size());
}

Text debug_dump(const TokenStream& ts) {
  Text out;
  Vec<TokenIndex> ends;
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    while (!ends.empty() && ends.back() == i) ends.pop_back();
    // Groups that end at this token have just been popped, so the indent counts only those that
    // contain it.
    for (size_t depth = 0; depth < ends.size(); ++depth) out += "  ";
    switch (ts.kind(i)) {
      case TokenKind::Group: {
        // Indexed by the value of `Delimiter`, so the order must follow that enum.
        static constexpr const char* kNames[] = {"()", "{}", "[]", "none"};
        out += "Group ";
        out += kNames[static_cast<int>(ts.delimiter(i))];
        out += concat({" ", span_text(ts.span(i)), " open ", span_text(ts.open_span(i)), " close ",
                       span_text(ts.close_span(i))});
        // Pushed after the group's own line is written, so that only its content is indented one
        // step further.
        ends.push_back(ts.group_end(i));
        break;
      }
      case TokenKind::Punct:
        out += "Punct ";
        out += ts.punct_char(i);
        out += ts.spacing(i) == Spacing::Joint ? " joint " : " alone ";
        out += span_text(ts.span(i));
        break;
      case TokenKind::Ident:
        out += "Ident ";
        out += ts.text(i);
        out += concat({" ", span_text(ts.span(i))});
        break;
      case TokenKind::Literal:
        out += "Literal ";
        out += ts.literal_form(i) == LiteralForm::StringValue ? quote_string_literal(ts.text(i))
                                                              : Text(ts.text(i));
        out += concat({" ", span_text(ts.span(i))});
        break;
    }
    out += '\n';
  }
  return out;
}

}  // namespace syntax
