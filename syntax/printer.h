#pragma once

// Printing syntax back to tokens. An unchanged node prints as the exact tokens of its range;
// the few changes the macros make are tokens left out (a signature's `async`, an inner
// attribute's `!`, a pattern's binding modes), so every printer is a range copy that may skip
// some tokens.

#include <initializer_list>

#include "syntax/ast_item.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace syntax {

// The tokens of `range`, less the tokens listed in `skip` (kNoToken entries are ignored).
void print_range(TokenStream& out, const TokenStream& source, TokenRange range,
                 std::initializer_list<TokenIndex> skip = {});

void print_signature(TokenStream& out, const TokenStream& source, const Signature& sig);
// `#[...]`, or `#![...]` as written when `style` is Inner and `as_outer` is false.
void print_attribute(TokenStream& out, const TokenStream& source, const Attribute& attr,
                     bool as_outer = false);

}  // namespace syntax
