// Stack bounds on Linux and Android: glibc, musl and bionic all report them for every thread,
// the main thread included.

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_LINUX)

#include <pthread.h>

#include "syntax/platform/bounds_check.h"

namespace syntax::platform {

StackBounds current_stack_bounds() noexcept {
  const uintptr_t here = stack_position();
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return {};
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

#endif
