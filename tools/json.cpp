#include "tools/json.h"

namespace vornix::tool {

std::string json_quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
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
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr std::string_view kHex = "0123456789abcdef";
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
  bool inside_compact = !open_.empty() && open_.back().compact;
  open_.push_back({false, compact || inside_compact});
}

void JsonWriter::close(char c) {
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
