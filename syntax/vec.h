#pragma once

#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "syntax/checked.h"

namespace syntax {

// What every `Vec` holds, and the work that does not depend on the element type: the capacity
// arithmetic, and for elements that are trivially copyable the growing, copying and zeroing of
// their bytes. Compiled once (vec.cpp) instead of once for each of the thirty-odd element types
// a unit instantiates `Vec` for.
class VecBytes {
 public:
  [[nodiscard]] size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] size_t capacity() const { return capacity_; }

 protected:
  VecBytes() = default;
  VecBytes(VecBytes&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.forget();
  }
  VecBytes(const VecBytes&) = delete;
  VecBytes& operator=(const VecBytes&) = delete;
  VecBytes& operator=(VecBytes&&) = delete;
  ~VecBytes() { ::operator delete(data_); }

  void swap_bytes(VecBytes& other) noexcept;

  // The capacity that makes room for `added` more elements after `size`, growing `capacity`
  // geometrically so that repeated appends stay linear. Throws std::bad_alloc when the count
  // or its bytes do not fit a size_t.
  [[nodiscard]] static size_t grown_capacity(size_t capacity, size_t size, size_t added,
                                             size_t element_size);
  [[nodiscard]] static void* allocate(size_t count, size_t element_size);

  // For trivially copyable elements only: these copy them as bytes. Each throws before it
  // changes anything.
  void reserve_bytes(size_t count, size_t element_size);
  void grow_bytes(size_t added, size_t element_size);
  // [first, first + count) may lie in this vector.
  void append_bytes(const void* first, size_t count, size_t element_size);
  // `other` is not this vector.
  void assign_bytes(const VecBytes& other, size_t element_size);
  // Grows to `count` elements, more than there are, the new ones zero bytes.
  void resize_zeroed(size_t count, size_t element_size);
  // Copies the elements into `fresh` and frees the old allocation.
  void adopt_bytes(void* fresh, size_t element_size) noexcept;

  void* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;

 private:
  void forget() noexcept {
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
};

// The core's growable array: the operations of `std::vector` that the core uses, over one
// allocation, with the same guarantees (an operation that throws leaves the vector as it was).
// The standard one costs the compiler several times as much for each element type it is
// instantiated for (its allocator and base-class layers; measured, see bench/README.md), and
// the core instantiates it for some thirty types in every unit that is built, besides parsing
// its header there. Elements are relocated by moving, which must not throw.
template <class T>
class Vec : private VecBytes {
  static constexpr bool kBytes = std::is_trivially_copyable_v<T>;
  static constexpr bool kTrivialDrop = std::is_trivially_destructible_v<T>;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): elements may be pointers
  static constexpr size_t kElementSize = sizeof(T);

 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  Vec() noexcept {}  // user-provided: aggregates may leave a Vec member out of their braces
  // Value-initialised elements.
  explicit Vec(size_t count) { resize(count); }
  Vec(size_t count, const T& value) { resize(count, value); }
  Vec(std::initializer_list<T> init) { append(init.begin(), init.end()); }
  Vec(const Vec& other) : VecBytes() {
    if constexpr (kBytes) {
      assign_bytes(other, kElementSize);
    } else {
      append(other.begin(), other.end());
    }
  }
  Vec(Vec&& other) noexcept = default;
  Vec& operator=(const Vec& other) {
    if (this == &other) return *this;
    if constexpr (kBytes) {
      assign_bytes(other, kElementSize);
    } else {
      Vec copy(other);
      swap(copy);
    }
    return *this;
  }
  // The old elements are dropped after `other` is taken: `other` may live in one of them.
  Vec& operator=(Vec&& other) noexcept {
    Vec taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~Vec() {
    if constexpr (!kTrivialDrop) destroy_after(0);
  }

  void swap(Vec& other) noexcept { swap_bytes(other); }

  using VecBytes::capacity;
  using VecBytes::empty;
  using VecBytes::size;
  // The members below cast the allocation themselves rather than call data(): each call of a
  // member is a function of its own at -O0, and one more to inline for each element type above.
  [[nodiscard]] T* data() { return static_cast<T*>(data_); }
  [[nodiscard]] const T* data() const { return static_cast<const T*>(data_); }
  T& operator[](size_t i) {
    VORNIX_EXPECT(i < size_);
    return static_cast<T*>(data_)[i];
  }
  const T& operator[](size_t i) const {
    VORNIX_EXPECT(i < size_);
    return static_cast<T*>(data_)[i];
  }
  T& front() {
    VORNIX_EXPECT(size_ != 0);
    return static_cast<T*>(data_)[0];
  }
  const T& front() const {
    VORNIX_EXPECT(size_ != 0);
    return static_cast<T*>(data_)[0];
  }
  T& back() {
    VORNIX_EXPECT(size_ != 0);
    return static_cast<T*>(data_)[size_ - 1];
  }
  const T& back() const {
    VORNIX_EXPECT(size_ != 0);
    return static_cast<T*>(data_)[size_ - 1];
  }
  T* begin() { return static_cast<T*>(data_); }
  T* end() { return static_cast<T*>(data_) + size_; }
  const T* begin() const { return static_cast<T*>(data_); }
  const T* end() const { return static_cast<T*>(data_) + size_; }

  void reserve(size_t count) {
    if constexpr (kBytes) {
      reserve_bytes(count, kElementSize);
    } else if (count > capacity_) {
      adopt(static_cast<T*>(allocate(count, kElementSize)), count);
    }
  }

  // Each written out rather than through emplace_back: one function fewer per element type
  // where the compiler does not inline.
  void push_back(const T& value) {
    if (size_ == capacity_) {
      grow_and_emplace(value);
    } else {
      ::new (static_cast<void*>(static_cast<T*>(data_) + size_)) T(value);
      ++size_;
    }
  }
  void push_back(T&& value) {
    if (size_ == capacity_) {
      grow_and_emplace(std::move(value));
    } else {
      ::new (static_cast<void*>(static_cast<T*>(data_) + size_)) T(std::move(value));
      ++size_;
    }
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) return grow_and_emplace(std::forward<Args>(args)...);
    T* slot =
        ::new (static_cast<void*>(static_cast<T*>(data_) + size_)) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }

  void pop_back() {
    VORNIX_EXPECT(size_ != 0);
    --size_;
    static_cast<T*>(data_)[size_].~T();
  }

  void clear() {
    if constexpr (!kTrivialDrop) destroy_after(0);
    size_ = 0;
  }

  void resize(size_t count) {
    if (count <= size_) return truncate(count);
    if constexpr (kBytes && std::is_trivially_default_constructible_v<T>) {
      // Value-initialisation of such a type is all zero bytes.
      resize_zeroed(count, kElementSize);
    } else {
      append_made(count - size_,
                  [](T* slot, size_t /*unused*/) { ::new (static_cast<void*>(slot)) T(); });
    }
  }
  // `value` may be one of the elements.
  void resize(size_t count, const T& value) {
    if (count <= size_) return truncate(count);
    if constexpr (kBytes) {
      const T kept = value;  // copied before growing moves the elements
      grow_bytes(count - size_, kElementSize);
      for (; size_ < count; ++size_)
        ::new (static_cast<void*>(static_cast<T*>(data_) + size_)) T(kept);
    } else {
      append_made(count - size_, [&value](T* slot, size_t /*unused*/) {
        ::new (static_cast<void*>(slot)) T(value);
      });
    }
  }

  // Appends copies of [first, last), which may lie in this vector.
  void append(const T* first, const T* last) {
    VORNIX_EXPECT(first <= last);
    auto count = static_cast<size_t>(last - first);
    if constexpr (kBytes) {
      append_bytes(first, count, kElementSize);
    } else {
      append_made(count,
                  [first](T* slot, size_t i) { ::new (static_cast<void*>(slot)) T(first[i]); });
    }
  }

  friend bool operator==(const Vec& a, const Vec& b) {
    if (a.size_ != b.size_) return false;
    for (size_t i = 0; i < a.size_; ++i) {
      if (!(static_cast<const T*>(a.data_)[i] == static_cast<const T*>(b.data_)[i])) return false;
    }
    return true;
  }

 private:
  void truncate(size_t count) {
    if constexpr (!kTrivialDrop) destroy_after(count);
    size_ = count;
  }
  void destroy_after(size_t count) {
    for (size_t i = size_; i > count; --i) static_cast<T*>(data_)[i - 1].~T();
  }

  // Moves the elements into `fresh`, room for `capacity` of them, and frees the old allocation.
  void adopt(T* fresh, size_t capacity) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements are relocated by moving");
    if constexpr (kBytes) {
      adopt_bytes(fresh, kElementSize);
    } else {
      for (size_t i = 0; i < size_; ++i) {
        ::new (static_cast<void*>(fresh + i)) T(std::move(static_cast<T*>(data_)[i]));
        static_cast<T*>(data_)[i].~T();
      }
      ::operator delete(data_);
      data_ = fresh;
    }
    capacity_ = capacity;
  }

  // Owns a fresh allocation, or the elements made in one, until the vector takes them over.
  struct Unfinished {
    T* first;
    size_t made;
    void* allocation;
    ~Unfinished() {
      for (size_t i = made; i > 0; --i) first[i - 1].~T();
      ::operator delete(allocation);
    }
  };

  // Makes `added` elements after the last with `make(slot, i)`, in a fresh allocation when
  // there is no room. They are made before any old element moves, so that `make` may read the
  // old ones; one that throws leaves the vector as it was.
  template <class Make>
  void append_made(size_t added, Make make) {
    size_t capacity = capacity_;
    Unfinished unfinished{static_cast<T*>(data_) + size_, 0, nullptr};
    if (added > capacity_ - size_) {
      capacity = grown_capacity(capacity_, size_, added, kElementSize);
      unfinished.allocation = allocate(capacity, kElementSize);
      unfinished.first = static_cast<T*>(unfinished.allocation) + size_;
    }
    for (; unfinished.made < added; ++unfinished.made)
      make(unfinished.first + unfinished.made, unfinished.made);
    unfinished.made = 0;
    if (unfinished.allocation != nullptr) {
      adopt(static_cast<T*>(unfinished.allocation), capacity);
      unfinished.allocation = nullptr;
    }
    size_ += added;
  }

  template <class... Args>
  T& grow_and_emplace(Args&&... args) {
    if constexpr (kBytes) {
      T made(std::forward<Args>(args)...);  // before growing: the arguments may be elements
      grow_bytes(1, kElementSize);
      T* slot = ::new (static_cast<void*>(static_cast<T*>(data_) + size_)) T(std::move(made));
      ++size_;
      return *slot;
    } else {
      // The new element is made before the old ones move: the arguments may refer to them.
      const size_t capacity = grown_capacity(capacity_, size_, 1, kElementSize);
      void* fresh = allocate(capacity, kElementSize);
      Unfinished unfinished{static_cast<T*>(fresh) + size_, 0, fresh};
      T* slot = ::new (static_cast<void*>(unfinished.first)) T(std::forward<Args>(args)...);
      unfinished.allocation = nullptr;
      adopt(static_cast<T*>(fresh), capacity);
      ++size_;
      return *slot;
    }
  }
};

}  // namespace syntax
