#pragma once

// Diagnostics of vornix-expand, laid out the way rustc lays out its own: a headline, the place,
// the source lines with carets under the reported range, and notes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/span.h"

namespace vornix::tool {

// Half-open byte range into the source map's text.
struct ByteRange {
  uint32_t lo = 0;
  uint32_t hi = 0;
};

// A 1-based line and column inside one piece of input.
struct Place {
  std::string_view piece;  // the file name, or "<args>" for the text given with --args
  uint32_t line = 0;
  uint32_t column = 0;
};

// The pieces of input lexed into one source map (the file, then optionally the --args text,
// each starting on a line of its own), and the range that stands for the call site.
class SourceView {
 public:
  explicit SourceView(const syntax::SourceMap& map) : map_(map) {}

  void add_piece(std::string name, ByteRange bytes);
  void set_call_site(ByteRange bytes) { call_site_ = bytes; }

  // Bytes of a span's position; generated spans (position 0) stand at the call site.
  [[nodiscard]] ByteRange resolve(syntax::Span span) const;
  [[nodiscard]] std::optional<ByteRange> handle_range(uint32_t handle) const;
  [[nodiscard]] Place place(uint32_t offset) const;
  // "FILE:LINE:COLUMN".
  [[nodiscard]] std::string place_text(uint32_t offset) const;
  // How --tokens shows a span: "3:5", "call site", "call site located at 3:5".
  [[nodiscard]] std::string span_text(syntax::Span span) const;
  [[nodiscard]] const syntax::SourceMap& map() const { return map_; }

 private:
  struct Piece {
    std::string name;
    ByteRange bytes;
    uint32_t first_line;  // line of the whole map's text where the piece starts
  };
  [[nodiscard]] const Piece& piece_of(uint32_t offset) const;
  [[nodiscard]] std::string handle_text(uint32_t handle) const;

  const syntax::SourceMap& map_;
  std::vector<Piece> pieces_;
  ByteRange call_site_;
};

struct Note {
  std::string kind;  // "note", "help"
  std::string text;
};

struct Diagnostic {
  std::string message;
  std::optional<ByteRange> range;  // absent: no place to show
  std::vector<Note> notes;
};

// rustc's layout:
//   error: MESSAGE
//    --> FILE:LINE:COL
//     |
//   3 | source line
//     |    ^^^^
//     |
//     = note: ...
[[nodiscard]] std::string render(const SourceView& view, const Diagnostic& diagnostic);

}  // namespace vornix::tool
