#pragma once

// Rust source text to tokens, for the tests and the command-line tool (the compiler does its own
// lexing for real invocations), and for the string of a `crate` argument: asked to lex that
// text, the compiler would report its lex errors itself, beside the macro's own error. Spans are
// handles into a `SourceMap`, which alone knows files, lines and columns.

#include <cstdint>

#include "syntax/opt.h"
#include "syntax/text.h"
#include "syntax/text_view.h"
#include "syntax/token_stream.h"
#include "syntax/vec.h"

namespace syntax {

// Bytes [lo, hi) of a source text.
struct SourceRange {
  uint32_t lo = 0;
  uint32_t hi = 0;
};

class SourceMap {
 public:
  struct Location {
    uint32_t line;    // 1-based
    uint32_t column;  // 1-based, in characters
  };

  explicit SourceMap(TextView file_name = "<input>") : file_name_(file_name) {}

  [[nodiscard]] const Text& file_name() const { return file_name_; }
  // The source of every lexed piece, in order; offsets are into this text.
  [[nodiscard]] const Text& text() const { return text_; }

  // A new handle for bytes [lo, hi) of `text()`.
  uint32_t add_span(uint32_t lo, uint32_t hi);
  // Moves an existing handle to bytes [lo, hi) (a group's handles are made before its end is
  // known).
  void set_range(uint32_t handle, uint32_t lo, uint32_t hi);
  // Byte range of a handle (handle 0, the call site, has none).
  [[nodiscard]] Opt<SourceRange> range(uint32_t handle) const;
  [[nodiscard]] Location location(uint32_t byte_offset) const;
  // The whole 1-based line `line` of `text()`, without its line break (empty past the end).
  [[nodiscard]] TextView line_text(uint32_t line) const;

  // Appends source text and returns the offset where it starts. Each piece starts on a line of
  // its own, so a line break is put between pieces that need one.
  uint32_t add_source(TextView text);

 private:
  Text file_name_;
  Text text_;
  Vec<SourceRange> ranges_;  // handle - 1
  // Start offsets of the lines of text_[0, lines_scanned_), extended on use.
  mutable Vec<uint32_t> line_starts_{0};
  mutable uint32_t lines_scanned_ = 0;
  void scan_lines() const;
};

struct LexError {
  Text message;     // e.g. "unterminated double quote string", worded as the compiler does
  uint32_t offset;  // byte offset into the map's text
  uint32_t line;    // of `offset`, as `SourceMap::location` gives it
  uint32_t column;
};

// On error `tokens` is empty: a half-lexed stream could hold groups that never close.
struct LexResult {
  TokenStream tokens;
  Opt<LexError> error;
};

// Lexes `source` (appended to `map`) into the tokens the compiler would hand a macro: doc
// comments become `#[doc = "..."]` attributes (all of whose tokens share the comment's handle),
// a lifetime is a joint `'` and an identifier, and a leading `#!` interpreter line is skipped.
// Every other token, and every group's whole/open/close span, gets a handle of its own in `map`.
[[nodiscard]] LexResult lex(TextView source, SourceMap& map);
// Lexing where only the tokens matter (spans are handles into a map that is thrown away).
[[nodiscard]] LexResult lex(TextView source);

}  // namespace syntax
