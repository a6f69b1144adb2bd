/*
 * Tells where a Rust item ends and which brace group is its body from its leading words, without a
 * full parse. `item_shape_at` skips the visibility and reads one word at a time: a qualifier must
 * be followed by a word that fits it, and a deciding keyword hands over to a helper that looks for
 * the body or the `;`. The helpers move by whole trees, so nothing inside a group can end an item,
 * and one with no end of its own runs to `end`.
 */
#include "tools/item_shape.h"

#include <initializer_list>
#include <string_view>

#include "syntax/parser.h"

namespace vornix::tool {

using syntax::Delimiter;
using syntax::Spacing;
using syntax::TokenIndex;
using syntax::TokenStream;

namespace {

bool is_brace_group(const TokenStream& ts, TokenIndex i) {
  return ts.is_group(i) && ts.delimiter(i) == Delimiter::Brace;
}

// The bounds check comes first, so callers may pass an `i` equal to `end` when no word follows.
bool is_one_of(const TokenStream& ts, TokenIndex i, TokenIndex end,
               std::initializer_list<std::string_view> words) {
  if (i >= end || !ts.is_ident(i)) return false;
  for (std::string_view word : words) {
    if (ts.text(i) == word) return true;
  }
  return false;
}

// An item whose body, if it has one, is its first brace group outside angle brackets: a brace
// group inside them is a const generic argument (`-> Array<{ N + 1 }> { ... }`).
ItemShape shape_to_body(const TokenStream& ts, TokenIndex i, TokenIndex end, BodyKind kind) {
  uint32_t angles = 0;
  TokenIndex previous = syntax::kNoToken;
  for (TokenIndex k = i; k < end; previous = k, k = ts.next_tree(k)) {
    if (ts.is_punct(k, ';')) return {k + 1};
    // The `>` of `->` closes no angle bracket. Were it counted, `A<impl Fn() -> u8, { N }>` would
    // be back at depth 0 before `{ N }`, which would then pass for the body.
    bool arrow = previous != syntax::kNoToken && ts.is_punct(previous, '-') &&
                 ts.spacing(previous) == Spacing::Joint;
    if (ts.is_punct(k, '<')) {
      ++angles;
    } else if (ts.is_punct(k, '>') && !arrow && angles > 0) {
      --angles;
    } else if (angles == 0 && is_brace_group(ts, k)) {
      return {ts.next_tree(k), k, kind};
    }
  }
  return {end};
}

ItemShape shape_to_semicolon(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  for (TokenIndex k = i; k < end; k = ts.next_tree(k)) {
    if (ts.is_punct(k, ';')) return {k + 1};
  }
  return {end};
}

ItemShape opaque_item(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  ItemShape shape = any_item_at(ts, i, end);
  // The search may have set a body; it is cleared because a macro's tokens are not code, and the
  // caller needs only the end.
  shape.body = syntax::kNoToken;
  shape.opaque = true;
  return shape;
}

}  // namespace

ItemShape any_item_at(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  for (TokenIndex k = i; k < end; k = ts.next_tree(k)) {
    if (ts.is_punct(k, ';')) return {k + 1};
    if (is_brace_group(ts, k)) return {ts.next_tree(k), k, BodyKind::None};
  }
  return {end};
}

std::optional<TokenIndex> macro_call_group(const TokenStream& ts, TokenIndex i, TokenIndex end) {
  if (i + 2 >= end || !ts.is_ident(i) || !ts.is_punct(i + 1, '!')) return std::nullopt;
  TokenIndex group = i + 2;
  // In `macro_rules! m { ... }` a name stands before the group, which puts the group one token
  // further on and makes the check against `end` below necessary.
  if (ts.is_ident(i, "macro_rules") && ts.is_ident(group)) ++group;
  // Keywords are ruled out because `if !(a)` has the same shape as a macro call.
  if (group >= end || !ts.is_group(group) || ts.delimiter(group) == Delimiter::None ||
      syntax::is_keyword(ts.text(i))) {
    return std::nullopt;
  }
  return group;
}

// Item = Visibility? Qualifier* ItemKeyword ... | MacroCall | MacroDefinition
std::optional<ItemShape> item_shape_at(const TokenStream& ts, TokenIndex i, TokenIndex end,
                                       bool macro_calls) {
  TokenIndex k = i;
  if (k < end && ts.is_ident(k, "pub")) {
    ++k;
    if (k < end && ts.is_group(k) && ts.delimiter(k) == Delimiter::Parenthesis) {
      k = ts.next_tree(k);
    }
  }
  while (k < end && ts.is_ident(k)) {
    std::string_view word = ts.text(k);
    TokenIndex next = k + 1;
    // `union` and `macro` can also be plain identifiers, and `static move ||` starts a closure, so
    // the next token decides whether an item follows.
    bool next_is_name = next < end && ts.is_ident(next) && !ts.is_ident(next, "move");
    if (word == "fn") return shape_to_body(ts, i, end, BodyKind::Statements);
    if (word == "mod" || word == "trait" || word == "impl") {
      return shape_to_body(ts, i, end, BodyKind::Items);
    }
    if (word == "struct" || word == "enum" || (word == "union" && next_is_name)) {
      return shape_to_body(ts, i, end, BodyKind::Statements);
    }
    if (word == "type" || word == "use" || (word == "static" && next_is_name)) {
      return shape_to_semicolon(ts, i, end);
    }
    if (word == "macro" && next_is_name) return opaque_item(ts, i, end);
    if (word == "extern") {
      if (is_one_of(ts, next, end, {"crate"})) return shape_to_semicolon(ts, i, end);
      // Moves past the ABI string, so that `extern "C" {` finds its brace and `extern "C" fn` goes
      // on at `fn`.
      if (next < end && ts.is_literal(next)) ++next;
      if (next < end && is_brace_group(ts, next)) {
        return ItemShape{ts.next_tree(next), next, BodyKind::Items};
      }
      if (!is_one_of(ts, next, end, {"fn"})) return std::nullopt;
    } else if (word == "const") {
      // `const fn` goes on as a qualifier and `const C: u8 = 1;` ends at its `;`, but a `const {
      // ... }` block is an expression and is left to the caller.
      if (!is_one_of(ts, next, end, {"fn", "unsafe", "async", "extern"})) {
        if (next_is_name) return shape_to_semicolon(ts, i, end);
        return std::nullopt;
      }
    } else if (word == "async") {
      if (!is_one_of(ts, next, end, {"fn", "unsafe", "extern"})) return std::nullopt;
    } else if (word == "unsafe") {
      if (!is_one_of(ts, next, end, {"fn", "impl", "trait", "extern", "auto", "mod"})) {
        return std::nullopt;
      }
    } else if (word == "safe") {
      if (!is_one_of(ts, next, end, {"fn", "static"})) return std::nullopt;
    } else if (word == "default") {
      if (!is_one_of(ts, next, end, {"fn", "impl", "unsafe", "async", "const", "type", "extern"})) {
        return std::nullopt;
      }
    } else if (word == "auto") {
      if (!is_one_of(ts, next, end, {"trait"})) return std::nullopt;
    } else {
      // The statement scan passes false here, as it skips macro calls on its own.
      if (macro_calls && macro_call_group(ts, k, end)) return opaque_item(ts, i, end);
      return std::nullopt;
    }
    k = next;
  }
  return std::nullopt;
}

}  // namespace vornix::tool
