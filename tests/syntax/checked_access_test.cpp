// The containers' checked mode, turned on here whatever the build: the element types are local
// to this file, so that the instantiations it tests are its own. A few that it shares with the
// library (the text of a message) may be the checked copies there too, which differ only by an
// abort that correct code never reaches.
#ifndef VORNIX_CHECKED
#define VORNIX_CHECKED
#endif

#include <gtest/gtest.h>

#include "syntax/macro_error.h"
#include "syntax/opt.h"
#include "syntax/vec.h"

namespace {

using syntax::Opt;
using syntax::Result;
using syntax::Vec;

struct Cell {
  int value = 0;
};

TEST(CheckedAccessDeathTest, AccessOutsideTheElementsOrToAnAbsentValueAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Vec<Cell> cells(2);
  Vec<Cell> empty;
  Opt<Cell> absent;
  Result<Cell> failed = syntax::MacroError::at_span(syntax::Span{}, "failed");
  Result<Cell> made = Cell{3};
  EXPECT_DEATH((void)cells[2], "");
  EXPECT_DEATH((void)empty[0], "");
  EXPECT_DEATH((void)empty.front(), "");
  EXPECT_DEATH((void)empty.back(), "");
  EXPECT_DEATH(empty.pop_back(), "");
  EXPECT_DEATH(empty.append(cells.end(), cells.begin()), "");
  EXPECT_DEATH((void)*absent, "");
  EXPECT_DEATH((void)absent->value, "");
  EXPECT_DEATH((void)failed.value(), "");
  EXPECT_DEATH((void)failed->value, "");
  EXPECT_DEATH((void)made.error(), "");
  // The same accesses in range pass.
  EXPECT_EQ(cells[1].value + cells.front().value + cells.back().value + made->value, 3);
  EXPECT_TRUE(failed.error().messages().size() == 1);
}

}  // namespace
