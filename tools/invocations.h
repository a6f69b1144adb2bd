#pragma once

// Finding the items of a source file that carry one of the entry attributes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/token_stream.h"

namespace vornix::tool {

// Which variant `#[vornix::main]` and `#[vornix::test]` stand for: the runtime library offers
// the one that matches the runtimes it was built with.
enum class Runtime : uint8_t { Multi, Rt, None };

[[nodiscard]] std::optional<Runtime> parse_runtime(std::string_view text);

struct Invocation {
  uint32_t macro_index = 0;          // in kMacroTable
  std::string path;                  // the attribute's path as written, e.g. "vornix::main"
  syntax::TokenRange replaced;       // every outer attribute of the item, and the item
  syntax::TokenIndex attribute = 0;  // the invoking attribute's `#`; its bracket group follows
  syntax::TokenRange args;           // inside the attribute's delimiters; empty when bare
  // What the macro receives as its item: the item's other attributes, then the item itself.
  std::vector<syntax::TokenRange> item_parts;
};

// Every item of `file`, at the top level or inside inline modules, whose outer attributes hold
// `#[vornix::NAME]` (or `#[ALIAS::NAME]` when `crate_alias` is not empty) for one of the table's
// entry attributes; the first such attribute of an item is its invocation. In source order.
[[nodiscard]] std::vector<Invocation> find_invocations(const syntax::TokenStream& file,
                                                       std::string_view crate_alias,
                                                       Runtime runtime);

// The two input streams of an invocation: the attribute's arguments and the item.
[[nodiscard]] syntax::TokenStream args_tokens(const syntax::TokenStream& file,
                                              const Invocation& invocation);
[[nodiscard]] syntax::TokenStream item_tokens(const syntax::TokenStream& file,
                                              const Invocation& invocation);

}  // namespace vornix::tool
