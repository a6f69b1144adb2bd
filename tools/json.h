#pragma once

// A small writer of indented JSON for --format json.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornix::tool {

class JsonWriter {
 public:
  // A compact object stays on one line: `{"line": 3, "column": 5}`.
  void begin_object(bool compact = false);
  void end_object();
  void begin_array();
  void end_array();
  // Within an object, each value is preceded by its key.
  void key(std::string_view name);
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(int64_t number);
  void value(bool flag);
  void null();

  [[nodiscard]] std::string take() { return std::move(out_) + "\n"; }

 private:
  void before_value();
  void open(char c, bool compact);
  void close(char c);

  struct Container {
    bool filled = false;  // holds an element already
    bool compact = false;
  };

  std::string out_;
  std::vector<Container> open_;
  bool after_key_ = false;
};

// The JSON string literal for `text`; a byte that is not part of well-formed UTF-8 becomes
// U+FFFD, so the output is always valid JSON.
[[nodiscard]] std::string json_quote(std::string_view text);

}  // namespace vornix::tool
