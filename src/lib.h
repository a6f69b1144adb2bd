#pragma once

// The macro table, as src/macros.def lists it: each macro with its kind and entry function.

#include <cstdint>
#include <initializer_list>

#include "src/expansion.h"
#include "syntax/nesting_limit.h"
#include "syntax/slice.h"
#include "syntax/text_view.h"
#include "syntax/token_stream.h"

namespace vornix {

enum class MacroKind : uint8_t { Attribute, FunctionLike };

struct MacroEntry {
  syntax::TextView name;
  MacroKind kind;
  // Attribute macros get {args, item}; function-like macros get {input}. Input nested deeper
  // than `nesting` is refused.
  Expansion (*expand)(syntax::Slice<syntax::TokenStream> inputs, syntax::NestingLimit nesting);
};

inline constexpr size_t kMacroCount =
    std::initializer_list<const char*>{
#define VORNIX_ATTRIBUTE(name, ...) #name,
#define VORNIX_FUNCTION_LIKE(name, ...) #name,
#include "src/macros.def"
#undef VORNIX_ATTRIBUTE
#undef VORNIX_FUNCTION_LIKE
    }
        .size();

// A plain array with its size, indexed like the standard one.
struct MacroTable {
  MacroEntry entries[kMacroCount];

  [[nodiscard]] static constexpr size_t size() { return kMacroCount; }
  const MacroEntry& operator[](size_t i) const {
    VORNIX_EXPECT(i < kMacroCount);
    return entries[i];
  }
};

extern const MacroTable kMacroTable;

// Index in the table, or -1.
[[nodiscard]] int find_macro(syntax::TextView name);

// How many input streams macro `index` takes; 0 for an index outside the table.
[[nodiscard]] size_t input_streams(uint32_t index);

// Runs macro `index` on `inputs` (which it consumes). Never throws.
[[nodiscard]] Expansion expand(uint32_t index, syntax::Slice<syntax::TokenStream> inputs);
// The same, with the stack for deep input reserved as `stack` says.
[[nodiscard]] Expansion expand(uint32_t index, syntax::Slice<syntax::TokenStream> inputs,
                               const syntax::StackOptions& stack);

}  // namespace vornix
