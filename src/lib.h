#pragma once

// The macro table: eight macros in a fixed order, each with its kind and entry function.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "src/expansion.h"
#include "syntax/token_stream.h"

namespace vornix {

enum class MacroKind : uint8_t { Attribute, FunctionLike };

struct MacroEntry {
  std::string_view name;
  MacroKind kind;
  // Attribute macros get {args, item}; function-like macros get {input}.
  Expansion (*expand)(std::span<syntax::TokenStream> inputs);
};

extern const std::array<MacroEntry, 8> kMacroTable;

// Index in the table, or -1.
[[nodiscard]] int find_macro(std::string_view name);

// Runs macro `index` on `inputs` (which it consumes). Never throws.
[[nodiscard]] Expansion expand(uint32_t index, std::span<syntax::TokenStream> inputs);

}  // namespace vornix
