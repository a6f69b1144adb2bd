#pragma once

// Binary search over sorted tables, written once here instead of `<algorithm>`'s searches, which
// cost every compile unit that includes that header far more than these few lines.

#include <cstddef>

namespace syntax {

// How many of `items[0, count)`, sorted by `key_of`, have a key at most `key`.
template <class Item, class Key, class KeyOf>
size_t count_at_or_below(const Item* items, size_t count, Key key, KeyOf key_of) {
  size_t below = 0;      // items [0, below) have keys <= key
  size_t above = count;  // items [above, count) have keys > key
  while (below < above) {
    const size_t mid = below + (above - below) / 2;
    if (key_of(items[mid]) <= key) {
      below = mid + 1;
    } else {
      above = mid;
    }
  }
  return below;
}

}  // namespace syntax
