#pragma once

// Shared by the hosts whose threads describe their stacks in a `pthread_attr_t` (glibc, musl,
// bionic, the BSDs): the usable part of that stack, kept only when the caller's frame lies
// inside it. Included by their sources alone.

#include <pthread.h>

#include "syntax/platform/bounds_check.h"

namespace syntax::platform {

// Reads and destroys `attr`, filled in for the calling thread.
inline StackBounds bounds_from_attr(pthread_attr_t& attr, uintptr_t here) {
  void* low = nullptr;
  size_t size = 0;
  size_t guard = 0;
  const bool read = pthread_attr_getstack(&attr, &low, &size) == 0 &&
                    pthread_attr_getguardsize(&attr, &guard) == 0;
  pthread_attr_destroy(&attr);
  if (!read) return {};
  const auto bottom = reinterpret_cast<uintptr_t>(low);
  // The guard is taken off again in case the reported stack includes it.
  return bounds_around(bottom + guard, bottom + size, here);
}

}  // namespace syntax::platform
