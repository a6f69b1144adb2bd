#pragma once

// The core's owned text: messages, literal values, the stream's token text. Bytes, usually
// UTF-8, with no terminating zero. The standard string is left out of the core because its
// header and its member templates, which libstdc++ does not instantiate once for all, cost the
// compiler more in every unit than the whole of what the core does with text; this type is a
// buffer whose growing lives in one source. Like `TextView`, it converts to the tests' and the
// tool's standard strings and views.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "syntax/text_view.h"

namespace syntax {

class Text {
 public:
  Text() noexcept = default;
  // Implicit by design: messages are made from literals and views at many call sites.
  Text(TextView text) { append(text); }             // NOLINT
  Text(const char* text) : Text(TextView(text)) {}  // NOLINT
  template <OtherText Other>
  Text(const Other& text) : Text(TextView(text)) {}  // NOLINT
  Text(const Text& other) : Text(other.view()) {}
  Text(Text&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;
  ~Text();

  [[nodiscard]] size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] const char* data() const { return data_; }
  [[nodiscard]] char* data() { return data_; }
  [[nodiscard]] TextView view() const { return {data_, size_}; }
  operator TextView() const { return view(); }  // NOLINT: read as a view everywhere
  template <OtherText Other>
  operator Other() const {  // NOLINT
    return Other(data_, size_);
  }
  [[nodiscard]] const char* begin() const { return data_; }
  [[nodiscard]] const char* end() const { return data_ + size_; }
  char& operator[](size_t i) {
    VORNIX_EXPECT(i < size_);
    return data_[i];
  }
  char operator[](size_t i) const {
    VORNIX_EXPECT(i < size_);
    return data_[i];
  }
  [[nodiscard]] char back() const {
    VORNIX_EXPECT(size_ != 0);
    return data_[size_ - 1];
  }
  [[nodiscard]] TextView substr(size_t pos, size_t count = TextView::npos) const {
    return view().substr(pos, count);
  }

  void reserve(size_t count) {
    if (count > capacity_) grow_to(count);
  }
  void clear() { size_ = 0; }
  void pop_back() {
    VORNIX_EXPECT(size_ != 0);
    --size_;
  }

  void push_back(char c) {
    if (size_ == capacity_) grow_to(size_ + 1);
    data_[size_++] = c;
  }
  // `text` may lie in this text.
  Text& append(TextView text);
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
  // Room for at least `count` bytes, growing geometrically so that appending stays linear.
  void grow_to(size_t count);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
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
