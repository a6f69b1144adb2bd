#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace syntax {

// The empty value of every `Opt`, as `std::nullopt` is of `std::optional`.
struct None {
  explicit constexpr None(int /*unused*/) {}
};
inline constexpr None none{0};

// The core's optional value: what it uses of `std::optional`, which costs the compiler about
// twice as much for each value type (its payload and base-class layers) and a header of its
// own in every unit.
template <class T>
class Opt {
  // What a value may be made from: anything that makes a T but another Opt or `none`.
  template <class U>
  static constexpr bool kValueSource =
      !std::is_same_v<std::remove_cvref_t<U>, Opt> &&
      !std::is_same_v<std::remove_cvref_t<U>, None> && std::is_constructible_v<T, U&&>;
  static constexpr bool kNothrowMove =
      std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>;

 public:
  Opt() noexcept {}
  Opt(None /*unused*/) noexcept {}  // implicit, like std::nullopt
  template <class U = T>
  // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): the constraint excludes Opt
  explicit(!std::is_convertible_v<U&&, T>) Opt(U&& value) requires(kValueSource<U>) {
    construct(std::forward<U>(value));
  }
  Opt(const Opt& other) {
    if (other.has_) construct(other.value_);
  }
  Opt(Opt&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (other.has_) construct(std::move(other.value_));
  }
  Opt& operator=(const Opt& other) {
    if (!other.has_) {
      reset();
    } else if (this != &other) {
      set(other.value_);
    }
    return *this;
  }
  Opt& operator=(Opt&& other) noexcept(kNothrowMove) {
    if (!other.has_) {
      reset();
    } else if (this != &other) {
      set(std::move(other.value_));
    }
    return *this;
  }
  Opt& operator=(None /*unused*/) noexcept {
    reset();
    return *this;
  }
  template <class U = T>
  Opt& operator=(U&& value) requires(kValueSource<U>) {
    set(std::forward<U>(value));
    return *this;
  }
  ~Opt() { reset(); }

  [[nodiscard]] bool has_value() const { return has_; }
  explicit operator bool() const { return has_; }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T&& operator*() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  template <class U>
  [[nodiscard]] T value_or(U&& fallback) const& {
    return has_ ? value_ : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    construct(std::forward<Args>(args)...);
    return value_;
  }
  void reset() {
    if (has_) {
      value_.~T();
      has_ = false;
    }
  }

  friend bool operator==(const Opt& a, const Opt& b) {
    return a.has_ == b.has_ && (!a.has_ || a.value_ == b.value_);
  }
  friend bool operator==(const Opt& a, None /*unused*/) { return !a.has_; }
  template <class U>
  requires(!std::is_same_v<U, Opt> && !std::is_same_v<U, None>) friend bool operator==(const Opt& a,
                                                                                       const U& b) {
    return a.has_ && a.value_ == b;
  }

 private:
  // Assigns to the value there is, or makes one.
  template <class U>
  void set(U&& value) {
    if (has_) {
      value_ = std::forward<U>(value);
    } else {
      construct(std::forward<U>(value));
    }
  }

  template <class... Args>
  void construct(Args&&... args) {
    ::new (static_cast<void*>(&value_)) T(std::forward<Args>(args)...);
    has_ = true;
  }

  union {
    T value_;
  };
  bool has_ = false;
};

}  // namespace syntax
