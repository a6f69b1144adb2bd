#pragma once

// The byte format in which token streams cross between the Rust bridge and the core.
//
// Everything is little-endian and packed; `u32` lengths count bytes. One call carries its
// input streams one after the other and gets one output stream back.
//
// Input (bridge to core), per stream, records ended by StreamEnd:
//
//   0 StreamEnd
//   1 GroupOpen   u8 delimiter (0 parenthesis, 1 brace, 2 bracket, 3 none)
//   2 GroupClose
//   3 Ident       u8 raw (0 or 1), u32 len, bytes of the name without `r#`
//   4 Punct       u8 char, u8 spacing (0 alone, 1 joint)
//   5 Literal     u32 len, bytes of the literal's source text
//
// The input carries no handles: they follow from the order of the records, counted across all
// streams of the call. The bridge keeps a table of the compiler's trees in pre-order (a group
// before its content), so the n-th GroupOpen/Ident/Punct/Literal record is tree handle n; a
// table of spans whose handles start at 1: a group takes three (whole, open, close, in that
// order), every leaf one, and handle 0 is the call site; and a table of contents, the
// compiler's own stream of each input stream and of each group's inside, numbered in the order
// in which streams start and groups open. The core marks every token it reads as an unchanged
// copy of its tree (`TokenStream::set_origin`) and remembers where each tree sits in which
// content (`InputTrees`).
//
// Output (core to bridge), records ended by End, where a span is u32 resolution, u32 position:
//
//   0 End
//   1 GroupOpen     u8 delimiter, span
//   2 GroupClose
//   3 Ident         u8 raw, span, u32 len, bytes of the name without `r#`
//   4 Punct         u8 char, u8 spacing, span
//   5 Literal       span, u32 len, source text (read back by the compiler's literal parser)
//   6 StringLiteral span, u32 len, the string's value (the compiler does the quoting)
//   7 InputTree     u32 tree handle: the compiler's own tree, passed back as it came
//   8 InputContent  u32 content handle: the compiler's own stream, passed back as it came
//
// A token with an origin goes back as InputTree, whatever its subtree holds: every change to a
// token or its content must drop the origin (the stream's editing operations do). That keeps a
// group's distinct open and close spans, which a rebuilt group cannot have: the compiler only
// lets a new group take one span. A run of such tokens that is all of one content, in order,
// goes back as InputContent: the compiler's streams know more than its trees tell (a group
// without delimiters made from a macro fragment keeps its operator precedence only inside the
// stream it came in; a tree taken out of it and put back is a new group), so a whole input
// passed through is exactly the original. A span (r, p) is the call site when both are 0, span r
// when they are equal, and otherwise r's resolution located at p's position (0 standing for the
// call site on either side).

#include <cstddef>
#include <cstdint>

#include "syntax/slice.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace vornix::wire {

enum class InputTag : uint8_t { StreamEnd, GroupOpen, GroupClose, Ident, Punct, Literal };
enum class OutputTag : uint8_t {
  End,
  GroupOpen,
  GroupClose,
  Ident,
  Punct,
  Literal,
  StringLiteral,
  InputTree,
  InputContent,
};

// Where each input tree sits: the content that holds it and its place there, and the number
// of trees in each content. Indexed by tree handle and content handle.
struct InputTrees {
  syntax::Vec<uint32_t> content_of;
  syntax::Vec<uint32_t> place_in_content;
  syntax::Vec<uint32_t> content_size;
};

// The bytes of one call's input.
using ByteView = syntax::Slice<const uint8_t>;

struct [[nodiscard]] DecodedInput {
  syntax::Vec<syntax::TokenStream> streams;
  InputTrees trees;
  syntax::Text error;  // empty when the input was well formed
  // The input holds more streams than the call takes (the error says so too).
  bool too_many_streams = false;

  [[nodiscard]] bool ok() const { return error.empty(); }
};

// Reads every stream of one call, which takes at most `most_streams`. Malformed input
// (truncated, unknown tags or values, groups that do not balance within their stream, more
// streams than that) gives an error saying where, never a partial read. Whatever the bytes say,
// the memory taken stays proportional to their number.
[[nodiscard]] DecodedInput read_input(ByteView bytes, size_t most_streams = SIZE_MAX);

// Appends the records of `ts` and End to `out`. Runs of tokens that make up a whole content of
// `trees` go back as that content; without `trees` (or with tokens that have no origin) every
// token goes back by itself.
void write_output(const syntax::TokenStream& ts, const InputTrees* trees,
                  syntax::Vec<uint8_t>& out);

}  // namespace vornix::wire
