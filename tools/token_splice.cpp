/*
 * Copies a token stream from left to right into a new one, swapping in the replacements, and walks
 * into a group only when the next replacement begins before that group's end; other trees are
 * copied whole.
 */
#include "tools/token_splice.h"

#include <vector>

namespace vornix::tool {

using syntax::TokenIndex;
using syntax::TokenStream;

TokenStream splice_trees(const TokenStream& base, std::span<const TreeReplacement> replacements) {
  TokenStream out;
  struct OpenGroup {
    TokenIndex end_in_base;
    TokenIndex in_out;
  };
  std::vector<OpenGroup> open;
  size_t next = 0;
  TokenIndex i = 0;
  while (true) {
    // Comes before the size check so that groups reaching the end of `base` are closed too.
    while (!open.empty() && open.back().end_in_base == i) {
      out.close_group(open.back().in_out);
      open.pop_back();
    }
    if (i >= base.size()) break;
    if (next < replacements.size() && replacements[next].range.begin == i) {
      out.append(*replacements[next].with);
      i = replacements[next].range.end;
      ++next;
      continue;
    }
    // In `a (b c) d`, replacing 3 to 4 opens the group, as 3 is below its end, 4.
    if (base.is_group(i) && next < replacements.size() &&
        replacements[next].range.begin < base.group_end(i)) {
      open.push_back({base.group_end(i), out.open_group(base.delimiter(i), base.span(i),
                                                        base.open_span(i), base.close_span(i))});
      ++i;
      continue;
    }
    out.append_tree(base, i);
    i = base.next_tree(i);
  }
  return out;
}

}  // namespace vornix::tool
