#pragma once

// The runtime wrapper: the `async fn` rewritten as an ordinary function that builds a runtime
// and blocks on the old body.

#include "src/entry/config.h"
#include "src/entry/item_fn.h"
#include "syntax/ast.h"
#include "syntax/token_stream.h"

namespace vornix::entry {

// The rewritten function. Cannot fail: whatever is wrong with the result is the compiler's to
// report, at the spans the generated tokens carry.
[[nodiscard]] syntax::TokenStream parse_knobs(ItemFn item, bool is_test, FinalConfig config);

// `crate_path` followed by `::runtime::UnhandledPanic::<variant>` at the call site.
[[nodiscard]] syntax::TokenStream unhandled_panic_tokens(UnhandledPanic value,
                                                         const syntax::TokenStream& crate_path);

// Whether `type` holds an `impl Trait` where it can stand for the body's output type: through
// references, pointers, arrays, slices, tuples and parentheses, and in the generic arguments of
// a path's last segment; never inside trait objects, function pointers or macros.
[[nodiscard]] bool contains_impl_trait(const syntax::Ast& ast, syntax::TypeId type);

}  // namespace vornix::entry
