#pragma once

// A view of bytes that the core reads: token text, source, message pieces. The standard view's
// header costs the compiler, in every unit, several times what the core's text handling does
// (in C++20 it brings the ranges machinery with it); this one is the few operations the core
// uses. It converts both ways with any text type that has `data()` and `size()` and is built
// from a pointer and a size (the tests' and the tool's standard strings and views).

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "syntax/checked.h"

namespace syntax {

class Text;
class TextView;

// Text types of the tests and the tool (the standard strings and views), which the core's text
// converts from and to, and compares with, without including their headers.
template <class T>
concept OtherText = !std::is_same_v<T, Text> && !std::is_same_v<T, TextView> &&
                    std::is_constructible_v<T, const char*, size_t> && requires(const T& t) {
  t.size();
  requires std::is_same_v<decltype(t.data()), const char*>;
};

class TextView {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  constexpr TextView() noexcept = default;
  constexpr TextView(const char* data, size_t size) : data_(data), size_(size) {}
  // Implicit by design, like the views it stands for: literals are passed everywhere.
  constexpr TextView(const char* text) : data_(text), size_(length_of(text)) {}  // NOLINT
  template <OtherText Other>
  constexpr TextView(const Other& text)  // NOLINT
      : data_(text.data()), size_(text.size()) {}
  template <OtherText Other>
  constexpr operator Other() const {  // NOLINT
    return Other(data_, size_);
  }

  [[nodiscard]] constexpr size_t size() const { return size_; }
  [[nodiscard]] constexpr bool empty() const { return size_ == 0; }
  [[nodiscard]] constexpr const char* data() const { return data_; }
  [[nodiscard]] constexpr const char* begin() const { return data_; }
  [[nodiscard]] constexpr const char* end() const { return data_ + size_; }
  constexpr char operator[](size_t i) const {
    VORNIX_EXPECT(i < size_);
    return data_[i];
  }

  // The bytes from `pos` (at most the size), at most `count` of them.
  [[nodiscard]] constexpr TextView substr(size_t pos, size_t count = npos) const {
    if (pos > size_) pos = size_;
    const size_t rest = size_ - pos;
    return {data_ + pos, count < rest ? count : rest};
  }

  [[nodiscard]] constexpr size_t find(char c, size_t pos = 0) const {
    for (size_t i = pos; i < size_; ++i) {
      if (data_[i] == c) return i;
    }
    return npos;
  }
  [[nodiscard]] constexpr bool starts_with(TextView prefix) const {
    return prefix.size_ <= size_ && substr(0, prefix.size_) == prefix;
  }

  // For the tests' and the tool's streams, whose headers the core does not include.
  template <class Stream>
  friend auto operator<<(Stream& out, TextView text) -> decltype(out.write("", 0), out) {
    out.write(text.data(), text.size());
    return out;
  }

  // Exact on both sides, so that it is chosen over the other type's own comparison.
  template <OtherText Other>
  friend constexpr bool operator==(TextView a, const Other& b) {
    return a == TextView(b);
  }
  friend constexpr bool operator==(TextView a, TextView b) {
    if (a.size_ != b.size_) return false;
    if (std::is_constant_evaluated()) {
      for (size_t i = 0; i < a.size_; ++i) {
        if (a.data_[i] != b.data_[i]) return false;
      }
      return true;
    }
    return a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0;
  }

 private:
  static constexpr size_t length_of(const char* text) {
    if (std::is_constant_evaluated()) {
      size_t n = 0;
      while (text[n] != '\0') ++n;
      return n;
    }
    return std::strlen(text);
  }

  const char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace syntax
