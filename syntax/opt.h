#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "syntax/checked.h"

namespace syntax {

// The empty value of every `Opt`, as `std::nullopt` is of `std::optional`.
struct None {
  explicit constexpr None(int /*unused*/) {}
};
inline constexpr None none{0};

namespace opt_layers {

// Whether there is a value: what does not depend on its type, compiled once rather than for
// each value type.
struct Flag {
  bool has_;
  [[nodiscard]] bool has_value() const { return has_; }
  explicit operator bool() const { return has_; }
};

// The value and whether there is one. Destroying it is trivial when destroying a T is: the
// layers let `Opt<T>` be trivially destructible, and trivially copyable, exactly when T is, as
// `std::optional` is (a trivially copyable one is returned in registers and copied as bytes).
// Conditionally trivial special members of a single class would do, but not every compiler
// the crate supports selects them yet.
template <class T, bool = std::is_trivially_destructible_v<T>>
struct Slot : Flag {
  Slot() noexcept : Flag{false} {}
  void reset() noexcept { has_ = false; }

  union {
    T value_;
  };
};

template <class T>
struct Slot<T, false> : Flag {
  Slot() noexcept : Flag{false} {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { reset(); }
  void reset() noexcept {
    if (has_) {
      value_.~T();
      has_ = false;
    }
  }

  union {
    T value_;
  };
};

// Makes the value of an empty slot, and sets a slot's value: for every layer above.
template <class T, bool kTrivialDrop, class... Args>
void make_value(Slot<T, kTrivialDrop>& slot, Args&&... args) {
  ::new (static_cast<void*>(&slot.value_)) T(std::forward<Args>(args)...);
  slot.has_ = true;
}
template <class T, bool kTrivialDrop, class U>
void set_value(Slot<T, kTrivialDrop>& slot, U&& value) {
  if (slot.has_) {
    slot.value_ = std::forward<U>(value);
  } else {
    make_value(slot, std::forward<U>(value));
  }
}

// Copies and moves of a value whose own are not all trivial.
template <class T>
struct Copies : Slot<T> {
  Copies() = default;
  Copies(const Copies& other) : Slot<T>() {
    if (other.has_) make_value(*this, other.value_);
  }
  Copies(Copies&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : Slot<T>() {
    if (other.has_) make_value(*this, std::move(other.value_));
  }
  Copies& operator=(const Copies& other) {
    if (!other.has_) {
      this->reset();
    } else if (this != &other) {
      set_value(*this, other.value_);
    }
    return *this;
  }
  Copies& operator=(Copies&& other) noexcept(
      std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_assignable_v<T>) {
    if (!other.has_) {
      this->reset();
    } else if (this != &other) {
      set_value(*this, std::move(other.value_));
    }
    return *this;
  }
  ~Copies() = default;
};

// A trivially copyable value needs no layer of copies: one layer fewer to construct at every
// use when the compiler does not inline.
template <class T>
using Storage = std::conditional_t<std::is_trivially_copyable_v<T>, Slot<T>, Copies<T>>;

}  // namespace opt_layers

// The core's optional value: what it uses of `std::optional`, which costs the compiler about
// twice as much for each value type (its payload and base-class layers) and a header of its
// own in every unit.
template <class T>
class Opt : private opt_layers::Storage<T> {
  // What a value may be made from: anything that makes a T but another Opt or `none`.
  template <class U>
  static constexpr bool kValueSource =
      !std::is_same_v<std::remove_cvref_t<U>, Opt> &&
      !std::is_same_v<std::remove_cvref_t<U>, None> && std::is_constructible_v<T, U&&>;

 public:
  Opt() noexcept = default;
  Opt(None /*unused*/) noexcept {}  // implicit, like std::nullopt
  template <class U = T>
  // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): the constraint excludes Opt
  explicit(!std::is_convertible_v<U&&, T>) Opt(U&& value) requires(kValueSource<U>) {
    opt_layers::make_value(*this, std::forward<U>(value));
  }
  Opt& operator=(None /*unused*/) noexcept {
    reset();
    return *this;
  }
  template <class U = T>
  Opt& operator=(U&& value) requires(kValueSource<U>) {
    opt_layers::set_value(*this, std::forward<U>(value));
    return *this;
  }

  using opt_layers::Flag::has_value;
  using opt_layers::Flag::operator bool;
  T& operator*() & {
    VORNIX_EXPECT(this->has_);
    return this->value_;
  }
  const T& operator*() const& {
    VORNIX_EXPECT(this->has_);
    return this->value_;
  }
  T&& operator*() && {
    VORNIX_EXPECT(this->has_);
    return std::move(this->value_);
  }
  T* operator->() {
    VORNIX_EXPECT(this->has_);
    return &this->value_;
  }
  const T* operator->() const {
    VORNIX_EXPECT(this->has_);
    return &this->value_;
  }
  template <class U>
  [[nodiscard]] T value_or(U&& fallback) const& {
    return this->has_ ? this->value_ : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    opt_layers::make_value(*this, std::forward<Args>(args)...);
    return this->value_;
  }
  using opt_layers::Storage<T>::reset;

  friend bool operator==(const Opt& a, const Opt& b) {
    return a.has_ == b.has_ && (!a.has_ || a.value_ == b.value_);
  }
  friend bool operator==(const Opt& a, None /*unused*/) { return !a.has_; }
  template <class U>
  requires(!std::is_same_v<U, Opt> && !std::is_same_v<U, None>) friend bool operator==(const Opt& a,
                                                                                       const U& b) {
    return a.has_ && a.value_ == b;
  }
};

}  // namespace syntax
