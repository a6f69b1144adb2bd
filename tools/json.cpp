/*
 * Builds JSON text by appending to one string, while a stack of open containers decides the
 * commas, line breaks and indentation. Opening brackets, keys and values pass through one
 * separator step before they write anything. Calls must nest: a container is closed after its
 * contents, and a key is followed directly by its value.
 */
#include "tools/json.h"

namespace vornix::tool {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0.
size_t utf8_length(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
  // continuation byte such as 0x80 matches no row and gives 0.
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  if (length == 0 || length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (length == 2 && lead < 0xC2) return 0;
  // E0 with a second byte below A0 would encode a value under 0x800, which fits in two bytes.
  if (length == 3 && lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (length == 3 && lead == 0xED && byte(1) >= 0xA0) return 0;
  if (length == 4 && lead == 0xF0 && byte(1) < 0x90) return 0;
  if (length == 4 && (lead > 0xF4 || (lead == 0xF4 && byte(1) >= 0x90))) return 0;
  return length;
}

}  // namespace

std::string json_quote(std::string_view text) {
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    size_t length = utf8_length(text.substr(i));
    if (length == 0) {
      out += "\\ufffd";  // a byte that is not part of a character
      // Skipping one byte, not the length the lead promised, keeps what follows: in E2 82 `"` both
      // bytes are replaced and the quote is still escaped.
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          auto code = static_cast<unsigned char>(c);
          out += "\\u00";
          out += kHex.at(code >> 4);
          out += kHex.at(code & 0xF);
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void JsonWriter::before_value() {
  // `key` has already written the separator and the colon, so its value follows on the same line.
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
  // Read before the push, while the back is still the parent: an array inside a compact object
  // becomes compact too.
  bool inside_compact = !open_.empty() && open_.back().compact;
  open_.push_back({false, compact || inside_compact});
}

void JsonWriter::close(char c) {
  // Needs an open container. The copy outlives the pop, after which the stack size is the depth of
  // the closing bracket.
  Container closed = open_.back();
  open_.pop_back();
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
  // Set last, because `before_value` above would clear it.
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
