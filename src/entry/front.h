#pragma once

// What the front ends decide on their own: which attributes mark a function as a test, and the
// configuration used when the arguments could not be read.

#include "src/entry/config.h"
#include "syntax/ast.h"
#include "syntax/ast_item.h"
#include "syntax/token_stream.h"

namespace vornix::entry {

// `#[test]`, or a four-segment path `core::prelude::*::test` or `std::prelude::*::test`, without
// generic arguments; list and `=` forms never are. `source` and `ast` are what `attr` points into.
[[nodiscard]] bool is_test_attribute(const syntax::TokenStream& source, const syntax::Ast& ast,
                                     const syntax::Attribute& attr);

// The configuration of the wrapper generated after a failure: the current-thread flavor and no
// other setting, whichever macro was invoked, so that the function still compiles.
[[nodiscard]] FinalConfig fallback_config();

}  // namespace vornix::entry
