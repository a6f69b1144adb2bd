/*
 * Maps a macro index to its entry function and runs it behind one guarded call. `find_macro` gives
 * the index, `input_streams` the number of streams to supply, and `expand` checks both before it
 * calls through the table. The entry functions unpack the streams, hand them to the code that does
 * the work and give back an `Expansion`. Exceptions thrown by an entry function are turned into
 * internal failures by `expand`.
 */
#include "src/lib.h"

#include <exception>

#include "src/entry/entry.h"
#include "src/select/select.h"
#include "syntax/macro_error.h"

namespace vornix {

using syntax::MacroError;
using syntax::Span;
using syntax::TokenStream;

// The entry functions that src/macros.def names, one per macro.
namespace {

// Indexing `in[0]` (the arguments) and `in[1]` (the item) relies on `expand` having checked that
// an attribute macro got two streams.
Expansion main_multi(syntax::Slice<TokenStream> in, syntax::NestingLimit nesting) {
  return Expansion::of(entry::expand({.rt_multi_thread = true, .is_test = false}, std::move(in[0]),
                                     std::move(in[1]), nesting));
}
Expansion main_rt(syntax::Slice<TokenStream> in, syntax::NestingLimit nesting) {
  return Expansion::of(entry::expand({.rt_multi_thread = false, .is_test = false}, std::move(in[0]),
                                     std::move(in[1]), nesting));
}
Expansion test_multi(syntax::Slice<TokenStream> in, syntax::NestingLimit nesting) {
  return Expansion::of(entry::expand({.rt_multi_thread = true, .is_test = true}, std::move(in[0]),
                                     std::move(in[1]), nesting));
}
Expansion test_rt(syntax::Slice<TokenStream> in, syntax::NestingLimit nesting) {
  return Expansion::of(entry::expand({.rt_multi_thread = false, .is_test = true}, std::move(in[0]),
                                     std::move(in[1]), nesting));
}

// Without a runtime there is nothing to generate: the item is dropped so that only the one
// error is reported.
Expansion no_runtime(syntax::Slice<TokenStream> in, syntax::TextView message) {
  in[0] = {};
  in[1] = {};
  // The error travels as ordinary output tokens, not as a stop message, so that it carries the
  // call site's span.
  return Expansion::of(MacroError::at_span(Span::call_site(), message).compile_error_tokens());
}
Expansion main_fail(syntax::Slice<TokenStream> in, syntax::NestingLimit /*nesting*/) {
  return no_runtime(in, "The #[vornix::main] macro requires rt or rt-multi-thread.");
}
Expansion test_fail(syntax::Slice<TokenStream> in, syntax::NestingLimit /*nesting*/) {
  return no_runtime(in, "The #[vornix::test] macro requires rt or rt-multi-thread.");
}

// Passes the callee's `Expansion` on unwrapped, because it may hold a stop message instead of
// tokens.
Expansion declare_output_enum(syntax::Slice<TokenStream> in, syntax::NestingLimit /*nesting*/) {
  return select::declare_output_enum(std::move(in[0]));
}
Expansion clean_pattern(syntax::Slice<TokenStream> in, syntax::NestingLimit nesting) {
  return Expansion::of(select::clean_pattern_macro(std::move(in[0]), nesting));
}

}  // namespace

// The order of src/macros.def fixes each macro's index. `kMacroCount` is counted from the same
// list, so the array's size and its entries stay in step.
const MacroTable kMacroTable = {{
#define VORNIX_ATTRIBUTE(name, entry, written_as, runtime) {#name, MacroKind::Attribute, entry},
#define VORNIX_FUNCTION_LIKE(name, entry) {#name, MacroKind::FunctionLike, entry},
#include "src/macros.def"
#undef VORNIX_ATTRIBUTE
#undef VORNIX_FUNCTION_LIKE
}};

int find_macro(syntax::TextView name) {
  for (size_t i = 0; i < kMacroTable.size(); ++i) {
    if (kMacroTable[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

size_t input_streams(uint32_t index) {
  if (index >= kMacroTable.size()) return 0;
  return kMacroTable[index].kind == MacroKind::Attribute ? 2 : 1;
}

Expansion expand(uint32_t index, syntax::Slice<TokenStream> inputs) {
  return expand(index, inputs, syntax::StackOptions{});
}

Expansion expand(uint32_t index, syntax::Slice<TokenStream> inputs,
                 const syntax::StackOptions& stack) {
  // Must come before the lookup below, which expects an index inside the table.
  if (index >= kMacroTable.size()) return Expansion::failed("unknown macro");
  const MacroEntry& entry = kMacroTable[index];
  if (inputs.size() != input_streams(index)) {
    return Expansion::failed("wrong number of input streams");
  }
  try {
    // The readers check the room left on this stack at every level of nesting, and go on in
    // fresh segments past it.
    return entry.expand(inputs, syntax::nesting_on_this_stack(stack));
  } catch (const std::bad_alloc&) {
    // `std::bad_alloc` derives from `std::exception`, so its handler has to stand first to be
    // reached.
    return Expansion::failed("out of memory");
  } catch (const std::exception& e) {
    return Expansion::failed(e.what());
  } catch (...) {
    return Expansion::failed("unexpected exception");
  }
}

}  // namespace vornix
