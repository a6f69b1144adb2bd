/*
 * Compares diagnostics, span texts and JSON output with exact expected strings. The layout tests
 * feed tables of small sources through one helper, which lexes the source, finds the range by its
 * first and last text, and renders a fixed message over it. The span test builds its map from two
 * pieces by hand, because the helper knows just one. The JSON tests need no source map.
 */
#include "tools/render_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/json.h"

namespace vornix::tool {
namespace {

// Renders one error over the bytes from the first occurrence of `from` to the end of the first
// occurrence of `to` after it.
std::string rendered(const std::string& source, const std::string& from, const std::string& to,
                     std::vector<Note> notes = {}) {
  syntax::SourceMap map("f.rs");
  syntax::LexResult lexed = syntax::lex(source, map);
  // An ASSERT macro can't stand in a function that returns a string, so a lexer error is recorded
  // here and rendering goes on.
  EXPECT_FALSE(lexed.error);
  SourceView view(map);
  view.add_piece("f.rs", {0, static_cast<uint32_t>(map.text().size())});
  size_t lo = source.find(from);
  size_t hi = source.find(to, lo) + to.size();
  return render(view,
                Diagnostic{"bad", ByteRange{static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)},
                           std::move(notes)});
}

struct Case {
  const char* source;
  const char* from;
  const char* to;
  const char* expected;
};

// The reported column and the caret position can differ: after a tab, `x` is in column 6, but its
// carets start eight columns into the printed line.
TEST(RenderError, CaretsUnderTheRange) {
  const std::vector<Case> cases = {
      {"fn main(x: i32) {}\n", "main", "main",
       "error: bad\n --> f.rs:1:4\n  |\n1 | fn main(x: i32) {}\n  |    ^^^^\n"},
      // Tabs show as four columns, in the line and under it.
      {"fn f() {\n\tlet x = 1;\n}\n", "x", "1",
       "error: bad\n --> f.rs:2:6\n  |\n2 |     let x = 1;\n  |         ^^^^^\n"},
      // The gutter grows with the line number.
      {"\n\n\n\n\n\n\n\n\n\nfn g() {}\n", "g", "g",
       "error: bad\n  --> f.rs:11:4\n   |\n11 | fn g() {}\n   |    ^\n"},
      // Columns count characters, not bytes.
      {"let s = \"\xc3\xa9\"; x\n", "x", "x",
       "error: bad\n --> f.rs:1:14\n  |\n1 | let s = \"\xc3\xa9\"; x\n  |              ^\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rendered(c.source, c.from, c.to), c.expected) << c.source;
}

TEST(RenderError, RangesOverSeveralLines) {
  const std::vector<Case> cases = {
      {"fn f() {\n    g(\n        1,\n    );\n}\n", "g", ")",
       "error: bad\n"
       " --> f.rs:2:5\n"
       "  |\n"
       "2 | /     g(\n"
       "3 | |         1,\n"
       "4 | |     );\n"
       "  | |_____^\n"},
      {"let x = g(\n    1,\n);\n", "(", ")",
       "error: bad\n"
       " --> f.rs:1:10\n"
       "  |\n"
       "1 |   let x = g(\n"
       "  |  __________^\n"
       "2 | |     1,\n"
       "3 | | );\n"
       "  | |_^\n"},
      {"f(\n1,\n2,\n3,\n4,\n5,\n6,\n7,\n8,\n9,\n)\n", "f", ")",
       "error: bad\n"
       "  --> f.rs:1:1\n"
       "   |\n"
       " 1 | / f(\n"
       " 2 | | 1,\n"
       " 3 | | 2,\n"
       "...\n"
       "10 | | 9,\n"
       "11 | | )\n"
       "   | |_^\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rendered(c.source, c.from, c.to), c.expected) << c.source;
}

TEST(RenderError, NotesFollowTheSource) {
  EXPECT_EQ(rendered("#[vornix::main]\n", "#", "]", {{"help", "message: stop"}}),
            "error: bad\n --> f.rs:1:1\n  |\n1 | #[vornix::main]\n  | ^^^^^^^^^^^^^^^\n  |\n"
            "  = help: message: stop\n");
}

TEST(RenderError, PiecesAndSpans) {
  syntax::SourceMap map("f.rs");
  syntax::LexResult file = syntax::lex("fn f() {}", map);
  map.add_source("\n");
  auto args_begin = static_cast<uint32_t>(map.text().size());
  syntax::LexResult args = syntax::lex("a = 1", map);
  SourceView view(map);
  view.add_piece("f.rs", {0, args_begin});
  view.add_piece("<args>", {args_begin, static_cast<uint32_t>(map.text().size())});
  view.set_call_site({0, 2});
  // Tokens count from 0, so index 2 of `a = 1` is the literal, in column 5.
  syntax::Span one = args.tokens.span(2);
  EXPECT_EQ(view.place_text(view.resolve(one).lo), "<args>:1:5");
  EXPECT_EQ(view.span_text(file.tokens.span(1)), "1:4");
  EXPECT_EQ(view.span_text(one), "<args>:1:5");
  EXPECT_EQ(view.span_text(syntax::Span::call_site()), "call site");
  EXPECT_EQ(view.span_text(syntax::Span::call_site().located_at(file.tokens.span(1))),
            "call site located at 1:4");
  EXPECT_EQ(view.resolve(syntax::Span::call_site()).hi, 2U);
}

TEST(JsonQuote, EscapesWhatJsonRequires) {
  EXPECT_EQ(json_quote("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
  EXPECT_EQ(json_quote("\xc3\xa9"), "\"\xc3\xa9\"");
  EXPECT_EQ(json_quote("x\xffy\xc3"), "\"x\\ufffdy\\ufffd\"");
  EXPECT_EQ(json_quote("\xed\xa0\x80"), "\"\\ufffd\\ufffd\\ufffd\"");  // a surrogate
}

TEST(JsonWriter, CompactObjectsStayOnOneLine) {
  JsonWriter json;
  json.begin_object();
  json.key("a");
  // The flag keeps this object on one line inside a parent that is spread over several.
  json.begin_object(true);
  json.key("line");
  json.value(int64_t{3});
  json.key("ok");
  json.value(true);
  json.end_object();
  json.key("list");
  json.begin_array();
  json.null();
  json.value("x");
  json.end_array();
  json.key("empty");
  json.begin_array();
  json.end_array();
  json.end_object();
  EXPECT_EQ(json.take(),
            "{\n  \"a\": {\"line\": 3, \"ok\": true},\n  \"list\": [\n    null,\n    \"x\"\n  ],\n"
            "  \"empty\": []\n}\n");
}

}  // namespace
}  // namespace vornix::tool
