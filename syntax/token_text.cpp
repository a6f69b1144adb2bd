#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "syntax/token_stream.h"

// The text forms of token streams: Rust-like source for tests and messages, debug dumps, and
// string literals quoted for the compiler. None of it runs per token of an expansion, so it
// lives apart from the stream's own code, which is compiled for speed.

namespace syntax {

namespace {

std::string span_text(Span s) {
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

std::string to_source(const TokenStream& ts, TokenIndex begin, TokenIndex end) {
  std::string out;
  std::vector<std::pair<TokenIndex, char>> closers;
  bool glue = true;  // no space before the next token
  auto sep = [&] {
    if (!glue) out += ' ';
    glue = false;
  };
  for (TokenIndex i = begin;; ++i) {
    while (!closers.empty() && closers.back().first == i) {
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

std::string to_source(const TokenStream& ts) {
  return to_source(ts, 0, ts.size());
}

std::string debug_dump(const TokenStream& ts) {
  std::string out;
  std::vector<TokenIndex> ends;
  for (TokenIndex i = 0; i < ts.size(); ++i) {
    while (!ends.empty() && ends.back() == i) ends.pop_back();
    out.append(2 * ends.size(), ' ');
    switch (ts.kind(i)) {
      case TokenKind::Group: {
        static constexpr const char* kNames[] = {"()", "{}", "[]", "none"};
        out += "Group ";
        out += kNames[static_cast<int>(ts.delimiter(i))];
        out += " " + span_text(ts.span(i)) + " open " + span_text(ts.open_span(i)) + " close " +
               span_text(ts.close_span(i));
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
        out += " " + span_text(ts.span(i));
        break;
      case TokenKind::Literal:
        out += "Literal ";
        out += ts.literal_form(i) == LiteralForm::StringValue ? quote_string_literal(ts.text(i))
                                                              : std::string(ts.text(i));
        out += " " + span_text(ts.span(i));
        break;
    }
    out += '\n';
  }
  return out;
}

// Rust escapes (`\0`, `\u{7f}`), not JSON's (`\u0000`): tools/json.cpp cannot share this.
std::string quote_string_literal(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (u < 0x20 || u == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", u);
          out += buf;
        } else {
          out += c;  // UTF-8 sequences stand for themselves inside a string literal
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace syntax
