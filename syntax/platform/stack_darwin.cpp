// Stack bounds on macOS and the other Apple systems.

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_DARWIN)

#include <pthread.h>

#include "syntax/platform/bounds_check.h"

namespace syntax::platform {

StackBounds current_stack_bounds() noexcept {
  const uintptr_t here = stack_position();
  pthread_t self = pthread_self();
  // The address given is the stack's top, where it starts to grow down from.
  const auto top = reinterpret_cast<uintptr_t>(pthread_get_stackaddr_np(self));
  const size_t size = pthread_get_stacksize_np(self);
  if (size > top) return {};
  return bounds_around(top - size, top, here);
}

}  // namespace syntax::platform

#endif
