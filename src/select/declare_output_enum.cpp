// `select_priv_declare_output_enum`: the output enum and mask type of one `select!` invocation.

#include "src/select/select.h"
#include "syntax/text_view.h"
#include "syntax/token_builder.h"

namespace vornix::select {

using syntax::Span;
using syntax::TokenBuilder;
using syntax::TokenStream;

namespace {

struct MaskWidth {
  uint32_t max_branches;
  syntax::TextView type;
};
// The narrowest type first: one bit per branch.
constexpr MaskWidth kMaskWidths[] = {
    {8, "u8"},
    {16, "u16"},
    {32, "u32"},
    {64, "u64"},
};

syntax::Text branch_name(uint32_t i) {
  return syntax::concat({"_", syntax::Decimal(i)});
}

}  // namespace

// By value like every macro: the invocation's input is moved in and dies here.
Expansion declare_output_enum(TokenStream input) {  // NOLINT(performance-unnecessary-value-param)
  // The whole stream is one sequence of trees, so the first tree starts at index 0.
  if (input.empty() || !input.is_group(0)) return Expansion::stopped("unexpected macro input");
  const uint32_t branch_count = input.count_trees(1, input.group_end(0));

  syntax::TextView mask;
  for (const MaskWidth& width : kMaskWidths) {
    if (branch_count <= width.max_branches) {
      mask = width.type;
      break;
    }
  }
  if (mask.empty()) return Expansion::stopped("up to 64 branches supported");

  // Every token is the call site's, so `Out`, its variants and `Mask` resolve as if the
  // `select!` caller had written them.
  TokenStream out;
  TokenBuilder b(out, Span::call_site());
  b.q("pub(super) enum Out<");
  for (uint32_t i = 0; i < branch_count; ++i) {
    if (i > 0) b.q(",");
    b.ident(branch_name(i));
  }
  b.q("> {");
  for (uint32_t i = 0; i < branch_count; ++i) {
    const syntax::Text name = branch_name(i);
    b.ident(name).q("(").ident(name).q("),");
  }
  b.q("Disabled, } pub(super) type Mask = ").ident(mask).q(";");
  return Expansion::of(std::move(out));
}

}  // namespace vornix::select
