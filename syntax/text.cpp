/*
 * Joins text pieces and formats decimal numbers in a fixed buffer.
 */
#include "syntax/text.h"

namespace syntax {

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

// Writes digits from the buffer's end backwards; the loop runs once even for 0, which gives "0".
Decimal::Decimal(uint64_t value) : start_(sizeof digits_) {
  do {
    digits_[--start_] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
}

}  // namespace syntax
