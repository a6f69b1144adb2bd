#include "syntax/text.h"

#include <cstring>
#include <new>

namespace syntax {

Text& Text::operator=(const Text& other) {
  if (this != &other) {
    clear();
    append(other.view());
  }
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    ::operator delete(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

Text::~Text() {
  ::operator delete(data_);
}

void Text::grow_to(size_t count) {
  if (count <= capacity_) return;
  if (capacity_ > static_cast<size_t>(-1) / 2) throw std::bad_alloc();
  size_t grown = capacity_ == 0 ? 16 : capacity_ * 2;
  if (grown < count) grown = count;
  char* fresh = static_cast<char*>(::operator new(grown));
  if (size_ != 0) std::memcpy(fresh, data_, size_);
  ::operator delete(data_);
  data_ = fresh;
  capacity_ = grown;
}

Text& Text::append(TextView text) {
  if (text.empty()) return *this;
  if (size_ + text.size() > capacity_) {
    // The bytes may be this text's own, which growing frees: keep where they start.
    const bool own = text.data() >= data_ && text.data() < data_ + size_;
    const size_t offset = own ? static_cast<size_t>(text.data() - data_) : 0;
    grow_to(size_ + text.size());
    if (own) text = {data_ + offset, text.size()};
  }
  std::memcpy(data_ + size_, text.data(), text.size());
  size_ += text.size();
  return *this;
}

Text& Text::append_decimal(uint64_t value) {
  return append(Decimal(value));
}

Text concat(std::initializer_list<TextView> pieces) {
  size_t total = 0;
  for (TextView piece : pieces) total += piece.size();
  Text out;
  out.reserve(total);
  for (TextView piece : pieces) out.append(piece);
  return out;
}

Decimal::Decimal(uint64_t value) : start_(sizeof digits_) {
  do {
    digits_[--start_] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
}

}  // namespace syntax
