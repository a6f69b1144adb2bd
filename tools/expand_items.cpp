#include "tools/expand_items.h"

#include <algorithm>

#include "src/lib.h"
#include "tools/token_origins.h"
#include "tools/token_splice.h"

namespace vornix::tool {

using syntax::TokenStream;

namespace {

struct PendingItem {
  Invocation invocation;
  std::optional<uint32_t> within;
  uint32_t depth;
};

void push_found(std::vector<PendingItem>& pending, std::vector<Invocation> found,
                std::optional<uint32_t> within, uint32_t depth) {
  // Reversed onto the stack, so that they are taken in source order.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    pending.push_back({std::move(*it), within, depth});
  }
}

}  // namespace

std::vector<ItemExpansion> expand_items(const TokenStream& file, std::string_view crate_alias,
                                        Runtime runtime) {
  std::vector<ItemExpansion> done;
  // A stack rather than recursion: the depth of nested items costs memory, not the call stack.
  std::vector<PendingItem> pending;
  push_found(pending, find_invocations(file, crate_alias, runtime), std::nullopt, 0);
  while (!pending.empty()) {
    PendingItem item = std::move(pending.back());
    pending.pop_back();
    auto index = static_cast<uint32_t>(done.size());
    const TokenStream& holder = item.within ? done[*item.within].expansion.tokens : file;
    ItemExpansion expanded;
    expanded.invocation = std::move(item.invocation);
    expanded.within = item.within;
    if (item.depth >= kRecursionLimit) {
      expanded.beyond_limit = true;
    } else {
      std::vector<TokenStream> inputs;
      inputs.push_back(args_tokens(holder, expanded.invocation));
      inputs.push_back(item_tokens(holder, expanded.invocation));
      expanded.expansion = vornix::expand(expanded.invocation.macro_index, inputs);
      stamp_as_written_by(expanded.expansion.tokens, index);
    }
    if (item.within) done[*item.within].nested.push_back(index);
    done.push_back(std::move(expanded));
    if (!done.back().beyond_limit) {
      push_found(pending, find_invocations(done.back().expansion.tokens, crate_alias, runtime),
                 index, item.depth + 1);
    }
  }
  // Inner expansions come after the ones holding them, so one pass from the back splices each
  // output after everything nested in it is complete.
  std::vector<TreeReplacement> replacements;
  for (size_t k = done.size(); k-- > 0;) {
    ItemExpansion& outer = done[k];
    if (outer.nested.empty()) continue;
    replacements.clear();
    for (uint32_t inner : outer.nested) {
      if (done[inner].beyond_limit) continue;
      replacements.push_back({done[inner].invocation.replaced, &done[inner].output()});
    }
    outer.spliced = splice_trees(outer.expansion.tokens, replacements);
  }
  return done;
}

}  // namespace vornix::tool
