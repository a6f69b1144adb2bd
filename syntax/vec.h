#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace syntax {

// The parts of growing that do not depend on the element type, compiled once per unit rather
// than once for each of the thirty-odd element types a unit instantiates `Vec` for.
namespace vec_storage {

// The capacity after `capacity` for elements of `element_size` bytes; no count of them may
// exceed what a size_t of bytes can hold.
[[nodiscard]] inline size_t grown_capacity(size_t capacity, size_t element_size) {
  if (capacity >= static_cast<size_t>(-1) / element_size / 2) throw std::bad_alloc();
  return capacity == 0 ? 4 : capacity * 2;
}

[[nodiscard]] inline void* allocate(size_t count, size_t element_size) {
  if (count > static_cast<size_t>(-1) / element_size) throw std::bad_alloc();
  return ::operator new(element_size* count);
}

// Owns a fresh allocation until it is released, so that a throwing constructor leaks nothing.
struct Fresh {
  void* data;
  ~Fresh() { ::operator delete(data); }
};

}  // namespace vec_storage

// The core's growable array: the operations of `std::vector` that the core uses, over one
// allocation. The standard one costs the compiler about three times as much for each element
// type it is instantiated for (its allocator and base-class layers), and the core instantiates
// it for some thirty types in every unit that is built, besides parsing its header there.
// Elements are relocated by moving, which must not throw.
template <class T>
class Vec {
 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  Vec() noexcept {}  // user-provided: aggregates may leave a Vec member out of their braces
  // Value-initialised elements.
  explicit Vec(size_t count) : Vec() { resize(count); }
  Vec(size_t count, const T& value) : Vec() { resize(count, value); }
  Vec(std::initializer_list<T> init) : Vec() {
    reserve(init.size());
    append(init.begin(), init.end());
  }
  // Delegating to the default constructor makes the destructor free what a throwing element
  // copy leaves behind.
  Vec(const Vec& other) : Vec() {
    reserve(other.size_);
    append(other.begin(), other.end());
  }
  Vec(Vec&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      Vec copy(other);
      swap(copy);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    Vec taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~Vec() {
    clear();
    ::operator delete(data_);
  }

  void swap(Vec& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  [[nodiscard]] size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] size_t capacity() const { return capacity_; }
  [[nodiscard]] T* data() { return data_; }
  [[nodiscard]] const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void reserve(size_t count) {
    if (count > capacity_) relocate(count);
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) return grow_and_emplace(std::forward<Args>(args)...);
    T* slot = ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }

  void pop_back() {
    --size_;
    data_[size_].~T();
  }

  void clear() {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (size_t i = size_; i > 0; --i) data_[i - 1].~T();
    }
    size_ = 0;
  }

  void resize(size_t count) {
    if (count < size_) return truncate(count);
    make_room(count);
    if constexpr (std::is_trivially_default_constructible_v<T>) {
      // Value-initialisation of such a type is all zero bytes.
      std::memset(static_cast<void*>(data_ + size_), 0, (count - size_) * kElementSize);
      size_ = count;
    } else {
      while (size_ < count) emplace_back();
    }
  }
  void resize(size_t count, const T& value) {
    if (count < size_) return truncate(count);
    const T kept = value;  // `value` may be one of the elements, which growing moves
    make_room(count);
    while (size_ < count) emplace_back(kept);
  }

  // Appends copies of [first, last), which must not lie in this vector.
  void append(const T* first, const T* last) {
    size_t count = static_cast<size_t>(last - first);
    make_room(size_ + count);
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (count != 0) std::memcpy(static_cast<void*>(data_ + size_), first, count * kElementSize);
      size_ += count;
    } else {
      // One element at a time, so that the size counts what a throwing copy leaves made.
      for (; first != last; ++first) {
        ::new (static_cast<void*>(data_ + size_)) T(*first);
        ++size_;
      }
    }
  }

  friend bool operator==(const Vec& a, const Vec& b) {
    if (a.size_ != b.size_) return false;
    for (size_t i = 0; i < a.size_; ++i) {
      if (!(a.data_[i] == b.data_[i])) return false;
    }
    return true;
  }

 private:
  void truncate(size_t count) {
    while (size_ > count) pop_back();
  }

  // Room for `count` elements, growing geometrically so that repeated appends stay linear.
  void make_room(size_t count) {
    if (count <= capacity_) return;
    size_t grown = vec_storage::grown_capacity(capacity_, kElementSize);
    relocate(count > grown ? count : grown);
  }
  // NOLINTNEXTLINE(bugprone-sizeof-expression): elements may be pointers
  static constexpr size_t kElementSize = sizeof(T);

  // Moves the elements into `fresh`, which holds at least `size_` of them, and frees the old
  // allocation.
  void move_into(T* fresh) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements are relocated by moving");
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (size_ != 0) std::memcpy(static_cast<void*>(fresh), data_, size_ * kElementSize);
    } else {
      for (size_t i = 0; i < size_; ++i) {
        ::new (static_cast<void*>(fresh + i)) T(std::move(data_[i]));
        data_[i].~T();
      }
    }
    ::operator delete(data_);
    data_ = fresh;
  }

  void relocate(size_t count) {
    T* fresh = static_cast<T*>(vec_storage::allocate(count, kElementSize));
    move_into(fresh);
    capacity_ = count;
  }

  // The new element is made before the old ones move: its arguments may refer to them.
  template <class... Args>
  T& grow_and_emplace(Args&&... args) {
    size_t count = vec_storage::grown_capacity(capacity_, kElementSize);
    vec_storage::Fresh fresh{vec_storage::allocate(count, kElementSize)};
    T* fresh_data = static_cast<T*>(fresh.data);
    T* slot = ::new (static_cast<void*>(fresh_data + size_)) T(std::forward<Args>(args)...);
    move_into(fresh_data);
    fresh.data = nullptr;
    capacity_ = count;
    ++size_;
    return *slot;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace syntax
