#pragma once

// A view of contiguous elements that someone else owns: a pointer and a count. It stands where
// the standard span would, which brings the ranges library into every unit that includes it.

#include <cstddef>

#include "syntax/checked.h"

namespace syntax {

template <class T>
class Slice {
 public:
  constexpr Slice() = default;
  constexpr Slice(T* data, size_t size) : data_(data), size_(size) {}
  // Any contiguous container: the core's Vec, a standard vector or array.
  template <class Container>
  requires requires(Container& c) {
    static_cast<T*>(c.data());
    c.size();
  }
  constexpr Slice(Container& elements)  // NOLINT(google-explicit-constructor): a view, as span
      : data_(elements.data()), size_(elements.size()) {}
  template <size_t N>
  constexpr Slice(T (&elements)[N]) : data_(elements), size_(N) {}  // NOLINT: as above

  [[nodiscard]] constexpr size_t size() const { return size_; }
  [[nodiscard]] constexpr bool empty() const { return size_ == 0; }
  [[nodiscard]] constexpr T* data() const { return data_; }
  [[nodiscard]] constexpr T* begin() const { return data_; }
  [[nodiscard]] constexpr T* end() const { return data_ + size_; }
  constexpr T& operator[](size_t i) const {
    VORNIX_EXPECT(i < size_);
    return data_[i];
  }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace syntax
