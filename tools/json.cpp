/*
 * Builds JSON text by appending to one string, while a stack of open containers decides where
 * commas, line breaks and indentation go. Each key, value and opening bracket passes through
 * before_value first; a key then sets a flag so that its value follows on the same line without a
 * separator. Calls must nest, since closing pops whichever container was opened last and does not
 * check that the bracket matches.
 */
#include "tools/json.h"

#include "syntax/string_escape.h"
#include "syntax/utf8.h"

namespace vornix::tool {

std::string json_quote(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    // Length 0 marks a byte that starts no character; skipping just that byte lets decoding resume
    // at the next one.
    size_t length = syntax::decode_utf8(text, i).length;
    if (length == 0) {
      out += "\\ufffd";  // a byte that is not part of a character
      ++i;
    } else if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      auto byte = static_cast<unsigned char>(text[i]);
      out += syntax::escape_string_byte(byte, syntax::CodeEscape::FourHexDigits).text();
      ++i;
    }
  }
  return out + "\"";
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty()) return;
  Container& container = open_.back();
  if (container.filled) out_ += container.compact ? ", " : ",";
  container.filled = true;
  if (!container.compact) {
    out_ += '\n';
    out_.append(2 * open_.size(), ' ');
  }
}

void JsonWriter::open(char c, bool compact) {
  before_value();
  out_ += c;
  // Read before the push, while the back is still the parent: whatever sits inside a compact
  // container is compact too.
  bool inside_compact = !open_.empty() && open_.back().compact;
  open_.push_back({false, compact || inside_compact});
}

void JsonWriter::close(char c) {
  Container closed = open_.back();
  open_.pop_back();
  // An empty container closes directly, as `{}` or `[]`. The pop came first, so the bracket is
  // indented by the outer depth: none for the outermost, two spaces one level in.
  if (closed.filled && !closed.compact) {
    out_ += '\n';
    out_.append(2 * open_.size(), ' ');
  }
  out_ += c;
}

void JsonWriter::begin_object(bool compact) {
  open('{', compact);
}
void JsonWriter::end_object() {
  close('}');
}
void JsonWriter::begin_array() {
  open('[', false);
}
void JsonWriter::end_array() {
  close(']');
}

void JsonWriter::key(std::string_view name) {
  before_value();
  out_ += json_quote(name) + ": ";
  after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
  before_value();
  out_ += json_quote(text);
}

void JsonWriter::value(int64_t number) {
  before_value();
  out_ += std::to_string(number);
}

void JsonWriter::value(bool flag) {
  before_value();
  out_ += flag ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

}  // namespace vornix::tool
