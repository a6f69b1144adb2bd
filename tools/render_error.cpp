/*
 * Maps byte offsets in the source map's text to lines and columns within named pieces, and prints
 * diagnostics with the source lines they point at. Pieces must be added in text order, and at
 * least one before a place is looked up, because the lookup takes the first piece that ends past
 * the offset and otherwise the last. render() finds its lines with line_at and next_line, and
 * lines up its carets by measuring with display_column the same text that expand_tabs prints.
 */
#include "tools/render_error.h"

#include <algorithm>

namespace vornix::tool {

using syntax::Span;

void SourceView::add_piece(std::string name, ByteRange bytes) {
  // Keeps the map's line number of the piece's first byte, so that place() can count lines from
  // there.
  pieces_.push_back({std::move(name), bytes, map_.location(bytes.lo).line});
}

const SourceView::Piece& SourceView::piece_of(uint32_t offset) const {
  for (const Piece& piece : pieces_) {
    if (offset < piece.bytes.hi) return piece;
  }
  // An offset at or past the end of the last piece, such as the end of the input, still belongs to
  // that piece.
  return pieces_.back();
}

std::optional<ByteRange> SourceView::handle_range(uint32_t handle) const {
  // Handle 0 means no position, as does a handle without a range in the map; resolve() then falls
  // back on the call site, and handle_text() names it in words.
  if (handle == 0) return std::nullopt;
  auto range = map_.range(handle);
  if (!range) return std::nullopt;
  return ByteRange{range->lo, range->hi};
}

ByteRange SourceView::resolve(Span span) const {
  return handle_range(span.position).value_or(call_site_);
}

Place SourceView::place(uint32_t offset) const {
  const Piece& piece = piece_of(offset);
  syntax::SourceMap::Location at = map_.location(offset);
  return {piece.name, at.line - piece.first_line + 1, at.column};
}

std::string SourceView::place_text(uint32_t offset) const {
  Place at = place(offset);
  return std::string(at.piece) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string SourceView::handle_text(uint32_t handle) const {
  auto range = handle_range(handle);
  if (!range) return "call site";
  Place at = place(range->lo);
  std::string text = std::to_string(at.line) + ":" + std::to_string(at.column);
  // The file's own positions need no name; the --args text is not the file.
  if (at.piece != pieces_.front().name) text = std::string(at.piece) + ":" + text;
  return text;
}

std::string SourceView::span_text(Span span) const {
  if (span.is_plain()) return handle_text(span.position);
  return handle_text(span.resolution) + " located at " + handle_text(span.position);
}

namespace {

constexpr uint32_t kTabWidth = 4;
// Longer multi-line ranges show their first and last lines around an ellipsis.
constexpr uint32_t kMaxShownLines = 8;
constexpr uint32_t kHeadLines = 3;
constexpr uint32_t kTailLines = 2;

struct Line {
  uint32_t number;  // within its piece
  uint32_t start;   // byte offset of its first character
  std::string_view text;
};

Line line_at(const SourceView& view, uint32_t offset) {
  std::string_view all = view.map().text();
  offset = std::min<uint32_t>(offset, static_cast<uint32_t>(all.size()));
  // Searching back from offset - 1 keeps an offset that is itself a newline on the line it ends.
  // Offset 0 is handled apart because the subtraction would wrap.
  size_t start = offset == 0 ? 0 : all.rfind('\n', offset - 1);
  start = start == std::string_view::npos || offset == 0 ? 0 : start + 1;
  size_t end = all.find('\n', offset);
  if (end == std::string_view::npos) end = all.size();
  std::string_view text = all.substr(start, end - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return {view.place(offset).line, static_cast<uint32_t>(start), text};
}

Line next_line(const SourceView& view, const Line& line) {
  return line_at(view, line.start + static_cast<uint32_t>(line.text.size()) + 1);
}

// Display column of byte `count` of `text`: characters, tabs as four.
uint32_t display_column(std::string_view text, size_t count) {
  uint32_t column = 0;
  for (size_t i = 0; i < count && i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // A tab counts the same wherever it stands, just as expand_tabs writes it, and UTF-8
    // continuation bytes count nothing: a tab and a two-byte character give 4 + 1 = 5.
    if (c == '\t') {
      column += kTabWidth;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
  return column;
}

std::string expand_tabs(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\t') {
      out.append(kTabWidth, ' ');
    } else {
      out += c;
    }
  }
  return out;
}

uint32_t first_non_blank(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  return display_column(text, i == std::string_view::npos ? text.size() : i);
}

std::string number_column(uint32_t number, size_t width) {
  std::string digits = std::to_string(number);
  // The min keeps the subtraction from wrapping when the number has more digits than the width.
  return std::string(width - std::min(width, digits.size()), ' ') + digits;
}

// A shown line of source, without trailing blanks.
std::string source_line(std::string text) {
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text + "\n";
}

}  // namespace

std::string render(const SourceView& view, const Diagnostic& diagnostic) {
  std::string out = "error: " + diagnostic.message + "\n";
  std::string pad = " ";
  if (diagnostic.range) {
    ByteRange range = *diagnostic.range;
    if (range.hi < range.lo) range.hi = range.lo;
    Line first = line_at(view, range.lo);
    // The last character of the range decides its last line and the end caret.
    uint32_t last_char = range.hi > range.lo ? range.hi - 1 : range.lo;
    Line last = line_at(view, last_char);
    if (last.start < first.start) last = first;
    // The last line's number sets the gutter width for the whole block, so the bars stay in one
    // column.
    size_t width = std::to_string(last.number).size();
    pad.assign(width, ' ');
    out += pad + "--> " + view.place_text(range.lo) + "\n";
    out += pad + " |\n";
    uint32_t start_col = display_column(first.text, range.lo - first.start);
    if (first.start == last.start) {
      uint32_t end_col = display_column(first.text, range.hi - first.start);
      out += source_line(number_column(first.number, width) + " | " + expand_tabs(first.text));
      // An empty range still gets one caret; display columns 4 to 7 get three.
      out += pad + " | " + std::string(start_col, ' ') +
             std::string(std::max<uint32_t>(1, end_col - std::min(end_col, start_col)), '^') + "\n";
    } else {
      bool from_line_start = start_col == first_non_blank(first.text);
      out += source_line(number_column(first.number, width) +
                         (from_line_start ? " | / " : " |   ") + expand_tabs(first.text));
      // The text begins three columns after the bar, so two spaces and start_col + 1 underscores
      // put the caret under the first character of the range.
      if (!from_line_start) out += pad + " |  " + std::string(start_col + 1, '_') + "^\n";
      uint32_t count = last.number - first.number + 1;
      Line line = first;
      for (uint32_t k = 1; k < count; ++k) {
        // Each line is found from the one before, so the hidden lines are walked too.
        line = next_line(view, line);
        // With 10 lines, k = 1 and 2 are shown, k = 3 prints the ellipsis, 4 to 7 print nothing,
        // and 8 and 9 are shown.
        bool shown = count <= kMaxShownLines || k < kHeadLines || k >= count - kTailLines;
        if (shown) {
          out += source_line(number_column(line.number, width) + " | | " + expand_tabs(line.text));
        } else if (k == kHeadLines) {
          out += "...\n";
        }
      }
      uint32_t end_col = display_column(last.text, last_char - last.start);
      out += pad + " | |" + std::string(end_col + 1, '_') + "^\n";
    }
  }
  // Notes are printed without a range too; pad is then still its initial single space.
  if (!diagnostic.notes.empty()) {
    out += pad + " |\n";
    for (const Note& note : diagnostic.notes) {
      out += pad + " = " + note.kind + ": " + note.text + "\n";
    }
  }
  return out;
}

}  // namespace vornix::tool
