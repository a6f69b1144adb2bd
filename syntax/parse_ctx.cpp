/*
 * Narrows the parser's own cursor to a group's content, then checks that content is used up and
 * steps out.
 */
#include "syntax/parse_ctx.h"

namespace syntax {

bool expect_end(ParseCtx& x) {
  Status s = x.c.expect_end();
  return s.ok() || keep_error(x, std::move(s).error());
}

Cursor enter_group(ParseCtx& x) {
  Cursor outer = x.c;
  x.c = outer.enter(outer.peek());
  return outer;
}

bool leave_group(ParseCtx& x, const Cursor& outer, bool read) {
  bool ok = read && expect_end(x);
  // Runs on failure too; `outer` still stands at the group, so one bump passes it whole.
  x.c = outer;
  x.c.bump();
  return ok;
}

}  // namespace syntax
