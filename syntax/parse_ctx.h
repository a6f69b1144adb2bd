#pragma once

// What the recursive readers (expressions, patterns) share. One level of nesting costs them
// several frames, which carry no result objects: the first error is kept in the `ParseCtx` and
// functions return plain values (false, or no node, on failure).

#include <utility>

#include "syntax/opt.h"
#include "syntax/parser.h"
#include "syntax/vec.h"

namespace syntax {

// One parse in progress, with the first error once there is one.
struct ParseCtx {
  Parser& p;
  Cursor& c;
  Opt<MacroError> error;
};

// Keeps `e` unless an error is kept already (the first one wins), and gives false.
inline bool keep_error(ParseCtx& x, MacroError e) {
  if (!x.error) x.error = std::move(e);
  return false;
}

// Outer attributes, read and dropped (the readers keep only token ranges).
inline bool sub_outer_attrs(ParseCtx& x) {
  Vec<Attribute> attrs;
  Status s = parse_outer_attributes(x.p, attrs);
  return s.ok() || keep_error(x, std::move(s).error());
}

inline bool expect_end(ParseCtx& x) {
  Status s = x.c.expect_end();
  return s.ok() || keep_error(x, std::move(s).error());
}

// Runs `parse` on the content of the delimited group at the cursor, requires the content to
// be used up, and moves past the group.
template <class F>
bool in_group(ParseCtx& x, F&& parse) {
  Cursor outer = x.c;
  x.c = outer.enter(outer.peek());
  bool ok = parse() && expect_end(x);
  x.c = outer;
  x.c.bump();
  return ok;
}

}  // namespace syntax
