#pragma once

// The core's owned text: messages, literal values, the stream's token text. Bytes, usually
// UTF-8, with no terminating zero. The standard string is left out of the core because its
// header and its member templates, which libstdc++ does not instantiate once for all, cost the
// compiler more in every unit than the whole of what the core does with text; this type is the
// core's byte vector with a text's operations. Like `TextView`, it converts to the tests' and the
// tool's standard strings and views.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "syntax/text_view.h"
#include "syntax/vec.h"

namespace syntax {

class Text {
 public:
  Text() noexcept = default;
  // Implicit by design: messages are made from literals and views at many call sites.
  Text(TextView text) { append(text); }             // NOLINT
  Text(const char* text) : Text(TextView(text)) {}  // NOLINT
  template <OtherText Other>
  Text(const Other& text) : Text(TextView(text)) {}  // NOLINT

  [[nodiscard]] size_t size() const { return bytes_.size(); }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }
  [[nodiscard]] const char* data() const { return bytes_.data(); }
  [[nodiscard]] TextView view() const { return {bytes_.data(), bytes_.size()}; }
  operator TextView() const { return view(); }  // NOLINT: read as a view everywhere
  template <OtherText Other>
  operator Other() const {  // NOLINT
    return Other(data(), size());
  }
  [[nodiscard]] const char* begin() const { return bytes_.begin(); }
  [[nodiscard]] const char* end() const { return bytes_.end(); }
  char& operator[](size_t i) { return bytes_[i]; }
  char operator[](size_t i) const { return bytes_[i]; }
  [[nodiscard]] char back() const { return bytes_.back(); }
  [[nodiscard]] TextView substr(size_t pos, size_t count = TextView::npos) const {
    return view().substr(pos, count);
  }

  void reserve(size_t count) { bytes_.reserve(count); }
  void clear() { bytes_.clear(); }
  void pop_back() { bytes_.pop_back(); }
  void push_back(char c) { bytes_.push_back(c); }
  // `text` may lie in this text.
  Text& append(TextView text) {
    bytes_.append(text.begin(), text.end());
    return *this;
  }
  // The decimal digits of `value`.
  Text& append_decimal(uint64_t value);
  Text& operator+=(TextView text) { return append(text); }
  Text& operator+=(char c) {
    push_back(c);
    return *this;
  }

  friend bool operator==(const Text& a, TextView b) { return a.view() == b; }
  // Exact on both sides, so that it is chosen over the other type's own comparison.
  template <OtherText Other>
  friend bool operator==(const Text& a, const Other& b) {
    return a.view() == TextView(b);
  }
  // For the tests' and the tool's streams, whose headers the core does not include.
  template <class Stream>
  friend auto operator<<(Stream& out, const Text& text) -> decltype(out << TextView()) {
    return out << text.view();
  }

 private:
  Vec<char> bytes_;
};

// The pieces one after the other, in one allocation.
[[nodiscard]] Text concat(std::initializer_list<TextView> pieces);

// The decimal digits of a number, as a piece of `concat`.
class Decimal {
 public:
  explicit Decimal(uint64_t value);
  operator TextView() const { return {digits_ + start_, sizeof digits_ - start_}; }  // NOLINT

 private:
  char digits_[20];  // enough for 2^64 - 1
  uint8_t start_;
};

}  // namespace syntax
