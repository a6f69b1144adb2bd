// Attributes, meta items and visibility.

#include "tests/syntax/parse_case.h"

namespace syntax {
namespace {

using testing::check_cases;

// Adapter for check_cases, which wants the token range that was read. An error is passed on whole,
// so its text and position can be compared.
Result<TokenRange> outer_attr_range(Parser& p) {
  auto a = parse_outer_attribute(p);
  if (!a.ok()) return std::move(a).error();
  return a->range;
}
Result<TokenRange> inner_attr_range(Parser& p) {
  auto a = parse_inner_attribute(p);
  if (!a.ok()) return std::move(a).error();
  return a->range;
}
// parse_meta reads one item and leaves what follows, so `a(b) c` fails only because `c` is left
// over.
Result<TokenRange> meta_range(Parser& p) {
  auto m = parse_meta(p);
  if (!m.ok()) return std::move(m).error();
  return m->range;
}
Result<TokenRange> vis_range(Parser& p) {
  // Has to be read before parse_visibility, which moves the cursor past whatever it accepts.
  TokenIndex begin = p.cursor.pos();
  auto v = parse_visibility(p);
  if (!v.ok()) return std::move(v).error();
  // Inherited visibility is empty; the rest of these inputs is left for the whole-input rule.
  return TokenRange{begin, v->range.end};
}

// A null error means that the source must be accepted; other rows give the message and its
// position. When input runs out inside a group the position is that of the closing delimiter, so
// `#[]` reports 1:3. At the top level there is no such delimiter, and `#` alone reports the call
// site.
TEST(Attribute, OuterAndInner) {
  check_cases("outer",
              {
                  {"#[test]", nullptr},
                  {"#[vornix::main]", nullptr},
                  {"#[::a::b]", nullptr},
                  {"#[cfg(all(unix, not(test)))]", nullptr},
                  {"#[cfg_attr(test, derive(Debug))]", nullptr},
                  {"#[doc = \"text\"]", nullptr},
                  {"#[path = concat!(\"a\", \"b\")]", nullptr},
                  {"#[doc = include_str!(\"x.md\")]", nullptr},
                  {"#[a = 1 + 2]", nullptr},
                  {"#[tool::attr[x]]", nullptr},
                  {"#[m{ anything at all }]", nullptr},
                  {"#[unsafe(no_mangle)]", nullptr},
                  {"#[r#type]", nullptr},
                  {"#![test]", "expected square brackets", "1:2"},
                  {"#", "unexpected end of input, expected square brackets", "call site"},
                  {"#[]", "unexpected end of input, expected identifier", "1:3"},
                  {"#[a b]", "unexpected token, expected `]`", "1:5"},
                  {"#[a = ]", "unexpected end of input, expected expression", "1:7"},
                  {"#[a::]", "unexpected end of input, expected identifier", "1:6"},
                  {"#[1]", "expected identifier", "1:3"},
                  {"#[a(x) y]", "unexpected token, expected `]`", "1:8"},
                  {"#(a)", "expected square brackets", "1:2"},
              },
              outer_attr_range);
  // The two rejected rows show the order of the checks: `x` fails on the missing `#` in column 1,
  // `#[allow(unused)]` on the missing `!` in column 2.
  check_cases("inner",
              {
                  {"#![allow(unused)]", nullptr},
                  {"#![doc = \"x\"]", nullptr},
                  {"#[allow(unused)]", "expected `!`", "1:2"},
                  {"x", "expected `#`", "1:1"},
              },
              inner_attr_range);
}

// The source has one inner attribute followed by two outer ones, and the two list calls follow
// that order on the same parser.
TEST(Attribute, RecordsItsPartsAndPrintsAsOuterOnRequest) {
  LexResult lexed = lex("#![doc = \"x\"] #[a(b)] #[c]");
  const TokenStream& ts = lexed.tokens;
  Parser p(ts);
  syntax::Vec<Attribute> inner, outer;
  ASSERT_TRUE(parse_inner_attributes(p, inner).ok());
  ASSERT_TRUE(parse_outer_attributes(p, outer).ok());
  EXPECT_TRUE(p.cursor.eof());
  ASSERT_EQ(inner.size(), 1u);
  ASSERT_EQ(outer.size(), 2u);
  const Attribute& doc = inner[0];
  EXPECT_EQ(doc.style, AttrStyle::Inner);
  // The attribute stores token indices and not copies, so its parts can only be looked at through
  // the stream it was parsed from.
  EXPECT_TRUE(ts.is_punct(doc.pound, '#'));
  EXPECT_TRUE(ts.is_punct(doc.bang, '!'));
  EXPECT_TRUE(ts.is_group(doc.bracket));
  EXPECT_EQ(doc.meta.kind, MetaKind::NameValue);
  // The value is an index into the parser's ast, so the parser has to be alive for as long as the
  // attribute's value is used.
  EXPECT_EQ(p.ast.exprs[doc.meta.value].kind, ExprKind::Lit);
  EXPECT_EQ(outer[0].meta.kind, MetaKind::List);
  // kNoToken in bang is how an outer attribute shows that it has no `!`.
  EXPECT_EQ(outer[0].bang, kNoToken);
  EXPECT_EQ(outer[1].meta.kind, MetaKind::Path);

  TokenStream as_written, as_outer;
  print_attribute(as_written, ts, doc);
  // Without the `!` the bracket group moves from index 2 to index 1, which is the index that the
  // span checks use.
  print_attribute(as_outer, ts, doc, /*as_outer=*/true);
  EXPECT_EQ(to_source(as_written), "#! [doc = \"x\"]");
  EXPECT_EQ(to_source(as_outer), "#[doc = \"x\"]");
  // The bracket group keeps its spans when the `!` before it is left out.
  EXPECT_EQ(as_outer.span(1), ts.span(doc.bracket));
  EXPECT_EQ(as_outer.open_span(1), ts.open_span(doc.bracket));
  EXPECT_EQ(as_outer.close_span(1), ts.close_span(doc.bracket));
}

// Meeting the other style ends a list without an error. Both styles begin with `#`, so the token
// after it has to decide.
TEST(Attribute, ListsStopAtTheOtherStyle) {
  LexResult lexed = lex("#[a] #![b] x");
  Parser p(lexed.tokens);
  syntax::Vec<Attribute> attrs;
  ASSERT_TRUE(parse_outer_attributes(p, attrs).ok());
  EXPECT_EQ(attrs.size(), 1u);
  EXPECT_TRUE(peek_inner_attribute(p.cursor));
  EXPECT_FALSE(peek_outer_attribute(p.cursor));
  // The same vector is passed again and grows from 1 to 2, as the parser appends to it and doesn't
  // clear it.
  ASSERT_TRUE(parse_inner_attributes(p, attrs).ok());
  EXPECT_EQ(attrs.size(), 2u);
  EXPECT_TRUE(p.cursor.peek_ident("x"));
}

// The value after `=` can be any expression, such as `-1` or `b::c`. In `a == b` the `==` doesn't
// count as `=`, so the item ends after `a` and the rest is reported at 1:3.
TEST(Meta, ItemsAndLists) {
  check_cases("meta",
              {
                  {"flavor", nullptr},
                  {"crate", nullptr},
                  {"crate = \"vornix\"", nullptr},
                  {"a::b(c, d = 1)", nullptr},
                  {"a[x]", nullptr},
                  {"a{x}", nullptr},
                  {"worker_threads = 10", nullptr},
                  {"flavor = \"current_thread\"", nullptr},
                  {"a = -1", nullptr},
                  {"a = b::c", nullptr},
                  {"a == b", "unexpected token", "1:3"},
                  {"a(b) c", "unexpected token", "1:6"},
                  {"= 1", "expected identifier", "1:1"},
                  {"a =", "unexpected end of input, expected expression", "call site"},
              },
              meta_range);

  struct ListCase {
    const char* src;
    size_t count;       // items read when it succeeds
    const char* error;  // nullptr: accepted
    // Line and column, or `call site`, for the start of the first message. Accepted rows leave it
    // empty, as it isn't read for them.
    const char* at = "";
  };
  // An empty list and one trailing comma are accepted, but each comma needs an item before it:
  // `a,,` fails at the second comma, 1:3.
  const ListCase cases[] = {
      {"", 0, nullptr},
      {"flavor = \"multi_thread\"", 1, nullptr},
      {"flavor = \"multi_thread\", worker_threads = 4,", 2, nullptr},
      {"crate = \"v\", start_paused = true, a(b), c", 4, nullptr},
      {",", 0, "expected identifier", "1:1"},
      {"a,,", 0, "expected identifier", "1:3"},
      {"a b", 0, "expected `,`", "1:3"},
      {"a = 1 b = 2", 0, "expected `,`", "1:7"},
      {"a = ", 0, "unexpected end of input, expected expression", "call site"},
  };
  for (const ListCase& c : cases) {
    // The map filled by lex is what lets where turn the error's span back into a line and column.
    SourceMap map;
    LexResult lexed = lex(c.src, map);
    Parser p(lexed.tokens);
    // Called without a check for leftover input, so in `a b` it is the list parser itself that
    // asks for the comma.
    auto list = parse_meta_list(p);
    if (c.error == nullptr) {
      ASSERT_TRUE(list.ok()) << c.src << ": " << list.error().text();
      EXPECT_EQ(list->size(), c.count) << c.src;
    } else {
      ASSERT_FALSE(list.ok()) << c.src;
      EXPECT_EQ(list.error().text(), c.error) << c.src;
      EXPECT_EQ(testing::where(map, list.error().messages()[0].start_span), c.at) << c.src;
    }
  }
}

// Having no visibility isn't an error: the empty input is accepted, and `fn` fails only because it
// is left over. Where a group after `pub` is no restriction, the error is at 1:4, the group's
// opening parenthesis.
TEST(Visibility, KindsAndTheGroupsItLeavesAlone) {
  check_cases("vis",
              {
                  {"", nullptr},
                  {"pub", nullptr},
                  {"pub(crate)", nullptr},
                  {"pub(self)", nullptr},
                  {"pub(super)", nullptr},
                  {"pub(in crate::a)", nullptr},
                  {"pub(in super::super)", nullptr},
                  {"pub (crate)", nullptr},
                  // Not a restriction: the group is left for whatever follows (a tuple field's
                  // type, say), so the whole-input rule finds it.
                  {"pub(u8)", "unexpected token", "1:4"},
                  {"pub(crate::a)", "unexpected token", "1:4"},
                  {"pub(in)", "unexpected token", "1:4"},
                  {"pub(in a b)", "unexpected token", "1:4"},
                  {"pub(self, x)", "unexpected token", "1:4"},
                  {"fn", "unexpected token", "1:1"},
              },
              vis_range);

  struct KindCase {
    const char* src;
    VisKind kind;
    const char* printed;
  };
  // The last row shows the rule for foreign groups from the other side: `pub(a)` is plain Public,
  // and its range ends before the group, so only `pub` is printed.
  const KindCase kinds[] = {
      {"fn", VisKind::Inherited, ""},
      {"pub fn", VisKind::Public, "pub"},
      {"pub(crate) fn", VisKind::Restricted, "pub (crate)"},
      {"pub(in a::b) fn", VisKind::Restricted, "pub (in a :: b)"},
      {"pub(a) fn", VisKind::Public, "pub"},
  };
  for (const KindCase& k : kinds) {
    LexResult lexed = lex(k.src);
    Parser p(lexed.tokens);
    auto vis = parse_visibility(p);
    ASSERT_TRUE(vis.ok()) << k.src;
    EXPECT_EQ(vis->kind, k.kind) << k.src;
    TokenStream out;
    // Inherited visibility has an empty range, which prints as an empty string.
    print_range(out, lexed.tokens, vis->range);
    EXPECT_EQ(to_source(out), k.printed) << k.src;
  }
}

}  // namespace
}  // namespace syntax
