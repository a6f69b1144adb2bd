/*
 * Turns token ranges into byte ranges and rebuilds a source text around printed items.
 * `replace_items` goes through the items once, with `cursor` marking how much of the source is
 * already copied or replaced, and uses the helpers to measure the line each item stands on.
 */
#include "tools/file_text.h"

#include "tools/pretty_print.h"

namespace vornix::tool {

using syntax::TokenIndex;
using syntax::TokenRange;
using syntax::TokenStream;

namespace {

constexpr uint32_t kIndentStep = 4;

// True when only blanks stand between the start of the line and `offset`.
bool blank_before(std::string_view text, uint32_t offset) {
  for (uint32_t i = offset; i > 0 && text[i - 1] != '\n'; --i) {
    if (text[i - 1] != ' ' && text[i - 1] != '\t') return false;
  }
  return true;
}

uint32_t skip_blanks(std::string_view text, uint32_t offset) {
  while (offset < text.size() && (text[offset] == ' ' || text[offset] == '\t')) ++offset;
  return offset;
}

uint32_t line_indent(std::string_view text, uint32_t offset) {
  // The search starts before `offset`, as a newline at `offset` ends this line; at 0 the
  // subtraction would wrap.
  size_t start = offset == 0 ? 0 : text.rfind('\n', offset - 1);
  start = start == std::string_view::npos || offset == 0 ? 0 : start + 1;
  uint32_t indent = 0;
  for (size_t i = start; i < offset && (text[i] == ' ' || text[i] == '\t'); ++i) {
    indent += text[i] == '\t' ? 4 : 1;
  }
  return indent;
}

}  // namespace

ByteRange range_bytes(const SourceView& view, const TokenStream& ts, TokenRange range) {
  if (range.empty()) return {};
  TokenIndex last = range.begin;
  // Steps over whole trees, so for `a (b c)` `last` stops at the group and not at `c`.
  for (TokenIndex i = range.begin; i < range.end; i = ts.next_tree(i)) last = i;
  return {view.resolve(ts.span(range.begin)).lo, view.resolve(ts.span(last)).hi};
}

std::string replace_items(std::string_view source, std::span<const PrintedItem> items) {
  std::string out;
  uint32_t cursor = 0;
  for (const PrintedItem& item : items) {
    auto [lo, hi] = item.replaced;
    // The offsets are unsigned: items out of order or overlapping would make `lo - cursor` wrap.
    out.append(source, cursor, lo - cursor);
    cursor = hi;
    uint32_t indent = line_indent(source, lo);
    if (item.tokens->empty()) continue;
    uint32_t item_indent = indent;
    if (!blank_before(source, lo)) {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      item_indent += kIndentStep;
      out += '\n';
      out.append(item_indent, ' ');
    }
    out += pretty_print(*item.tokens, {0, item.tokens->size()}, item_indent);
    // What follows on the item's last line goes as deep as the item, or at the line's own depth
    // when it closes the block around the item.
    uint32_t rest = skip_blanks(source, hi);
    // At a line end `cursor` stays at `hi` and the source's own line break is copied. For `mod m {
    // ITEM }` the item goes to column 4 and `}` to column 0.
    if (rest < source.size() && source[rest] != '\n' && source[rest] != '\r') {
      bool closes = source[rest] == '}' || source[rest] == ')' || source[rest] == ']';
      out += '\n';
      out.append(closes ? indent : item_indent, ' ');
      cursor = rest;
    }
  }
  out.append(source, cursor);
  return out;
}

}  // namespace vornix::tool
