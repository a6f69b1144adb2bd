// Stack bounds on Linux and Android: glibc, musl and bionic all report them for every thread,
// the main thread included.

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_LINUX)

#include <pthread.h>

#include "syntax/platform/pthread_bounds.h"

namespace syntax::platform {

StackBounds current_stack_bounds() noexcept {
  const uintptr_t here = stack_position();
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return {};
  return bounds_from_attr(attr, here);
}

}  // namespace syntax::platform

#endif
