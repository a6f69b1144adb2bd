#pragma once

// Where an item starts and ends in a token stream, read from its keywords alone: enough to find
// the items inside other items and blocks without parsing them.

#include <cstdint>
#include <optional>

#include "syntax/token_stream.h"

namespace vornix::tool {

enum class BodyKind : uint8_t {
  None,        // the item ends with `;`, or its body is no item list or block of code
  Items,       // `mod`, `impl`, `trait`, `extern` block: its body holds items
  Statements,  // a function body; the fields of a struct, enum or union, which can hold blocks
};

struct ItemShape {
  syntax::TokenIndex end;                      // one past the item's last tree
  syntax::TokenIndex body = syntax::kNoToken;  // its body's brace group
  BodyKind body_kind = BodyKind::None;
  bool opaque = false;  // a macro call or definition: its tokens are no code yet
};

// The item that starts at `i` (after its outer attributes) within [i, end), when the tokens
// there start one: a visibility, qualifiers, then one of the item keywords, or a macro call or
// definition. Nothing for the starts of statements and expressions (`let`, `unsafe {`,
// `async move {`, `const {`, `static ||`, a macro call when `macro_calls` is false).
[[nodiscard]] std::optional<ItemShape> item_shape_at(const syntax::TokenStream& ts,
                                                     syntax::TokenIndex i, syntax::TokenIndex end,
                                                     bool macro_calls);

// A whole item of unknown shape, as an item list holds: up to its first `;` or brace group.
[[nodiscard]] ItemShape any_item_at(const syntax::TokenStream& ts, syntax::TokenIndex i,
                                    syntax::TokenIndex end);

// `NAME ! GROUP` or `macro_rules ! NAME GROUP` at `i`, NAME no keyword: the group, whose
// tokens are the macro's and no code, or nothing.
[[nodiscard]] std::optional<syntax::TokenIndex> macro_call_group(const syntax::TokenStream& ts,
                                                                 syntax::TokenIndex i,
                                                                 syntax::TokenIndex end);

}  // namespace vornix::tool
