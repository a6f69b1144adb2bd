#include "tools/token_origins.h"

namespace vornix::tool {

namespace {

// Stamps with this bit set name an expansion; the others name an input token.
constexpr uint32_t kWrittenBit = 0x8000'0000U;

}  // namespace

void stamp_as_input(syntax::TokenStream& ts) {
  for (syntax::TokenIndex i = 0; i < ts.size(); ++i) ts.set_origin(i, i & ~kWrittenBit);
}

void stamp_as_written_by(syntax::TokenStream& ts, uint32_t expansion) {
  for (syntax::TokenIndex i = 0; i < ts.size(); ++i) {
    if (ts.origin(i) == 0) ts.set_origin(i, expansion | kWrittenBit);
  }
}

std::optional<uint32_t> written_by(const syntax::TokenStream& ts, syntax::TokenIndex i) {
  uint32_t origin = ts.origin(i);
  if (origin == 0) return std::nullopt;
  uint32_t handle = origin - 1;
  if ((handle & kWrittenBit) == 0) return std::nullopt;
  return handle & ~kWrittenBit;
}

}  // namespace vornix::tool
