/*
 * Storage work shared by vectors, done on raw bytes with the element size passed in. Growth
 * computes a capacity, allocates, then copies the old bytes over and frees the old block.
 * Allocation is the step that can throw, so it comes before any member changes. Throughout,
 * `size_` must not exceed `capacity_`, since the free room is found by subtracting them.
 */
#include "syntax/vec.h"

#include <cstring>

namespace syntax {
namespace {

// The fewest elements of a first allocation: growing one element at a time from nothing would
// reallocate on each of the first few appends, which are the common case for the small lists
// of the parsers.
constexpr size_t kFirstCapacity = 4;

[[nodiscard]] char* bytes_at(void* data, size_t index, size_t element_size) {
  return static_cast<char*>(data) + index * element_size;
}

}  // namespace

void VecBytes::swap_bytes(VecBytes& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

size_t VecBytes::grown_capacity(size_t capacity, size_t size, size_t added, size_t element_size) {
  const size_t limit = static_cast<size_t>(-1) / element_size;
  // Compared by subtraction because `size + added` could wrap around.
  if (added > limit - size) throw std::bad_alloc();
  const size_t needed = size + added;
  // From capacity 4 and size 4, adding 1 gives 8 and adding 10 gives 14; from nothing, adding 1
  // gives 4.
  size_t grown = capacity > limit / 2 ? limit : capacity * 2;
  if (grown < kFirstCapacity) grown = kFirstCapacity;
  return needed > grown ? needed : grown;
}

void* VecBytes::allocate(size_t count, size_t element_size) {
  if (count > static_cast<size_t>(-1) / element_size) throw std::bad_alloc();
  return ::operator new(count* element_size);
}

// Leaves `capacity_` to the caller, which must set it to match `fresh`.
void VecBytes::adopt_bytes(void* fresh, size_t element_size) noexcept {
  if (size_ != 0) std::memcpy(fresh, data_, size_ * element_size);
  ::operator delete(data_);
  data_ = fresh;
}

void VecBytes::reserve_bytes(size_t count, size_t element_size) {
  // Never shrinks, and allocates exactly `count` rather than growing geometrically.
  if (count <= capacity_) return;
  adopt_bytes(allocate(count, element_size), element_size);
  capacity_ = count;
}

void VecBytes::grow_bytes(size_t added, size_t element_size) {
  if (added <= capacity_ - size_) return;
  const size_t capacity = grown_capacity(capacity_, size_, added, element_size);
  adopt_bytes(allocate(capacity, element_size), element_size);
  capacity_ = capacity;
}

void VecBytes::append_bytes(const void* first, size_t count, size_t element_size) {
  // An empty range may come with a null `first`, which memcpy must not be given.
  if (count == 0) return;
  if (count <= capacity_ - size_) {
    std::memcpy(bytes_at(data_, size_, element_size), first, count * element_size);
  } else {
    // Copied before the old allocation is freed: `first` may point into it.
    const size_t capacity = grown_capacity(capacity_, size_, count, element_size);
    void* fresh = allocate(capacity, element_size);
    std::memcpy(bytes_at(fresh, size_, element_size), first, count * element_size);
    adopt_bytes(fresh, element_size);
    capacity_ = capacity;
  }
  size_ += count;
}

void VecBytes::assign_bytes(const VecBytes& other, size_t element_size) {
  if (other.size_ > capacity_) {
    // The old elements are about to be overwritten, so they are not carried over.
    void* fresh = allocate(other.size_, element_size);
    ::operator delete(data_);
    data_ = fresh;
    capacity_ = other.size_;
  }
  if (other.size_ != 0) std::memcpy(data_, other.data_, other.size_ * element_size);
  size_ = other.size_;
}

void VecBytes::resize_zeroed(size_t count, size_t element_size) {
  // `count` below `size_` would wrap this subtraction to a huge number.
  grow_bytes(count - size_, element_size);
  std::memset(bytes_at(data_, size_, element_size), 0, (count - size_) * element_size);
  size_ = count;
}

}  // namespace syntax
