#pragma once

// Binary search over sorted tables, written once here instead of `<algorithm>`'s searches, which
// cost every compile unit that includes that header far more than these few lines.

#include <cstddef>

namespace syntax {

// How many of `count` sorted keys are at most `key`, where `key_at(i)` is the i-th key.
template <class Key, class KeyAt>
size_t count_keys_at_or_below(size_t count, Key key, KeyAt key_at) {
  size_t below = 0;      // keys [0, below) are <= key
  size_t above = count;  // keys [above, count) are > key
  while (below < above) {
    const size_t mid = below + (above - below) / 2;
    if (key_at(mid) <= key) {
      below = mid + 1;
    } else {
      above = mid;
    }
  }
  return below;
}

// How many of `items[0, count)`, sorted by `key_of`, have a key at most `key`.
template <class Item, class Key, class KeyOf>
size_t count_at_or_below(const Item* items, size_t count, Key key, KeyOf key_of) {
  return count_keys_at_or_below(count, key, [&](size_t i) { return key_of(items[i]); });
}

}  // namespace syntax
