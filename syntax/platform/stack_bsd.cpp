// Stack bounds on FreeBSD, DragonFly, NetBSD and OpenBSD, each with its own call.

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_BSD)

#include <pthread.h>
#if defined(__FreeBSD__) || defined(__DragonFly__) || defined(__OpenBSD__)
#include <pthread_np.h>
#endif
#if defined(__OpenBSD__)
#include <signal.h>  // stack_t
#endif

#include "syntax/platform/pthread_bounds.h"

namespace syntax::platform {

StackBounds current_stack_bounds() noexcept {
  const uintptr_t here = stack_position();
#if defined(__OpenBSD__)
  stack_t segment;
  if (pthread_stackseg_np(pthread_self(), &segment) != 0) return {};
  // The segment's address is its top, where it starts to grow down from.
  const auto top = reinterpret_cast<uintptr_t>(segment.ss_sp);
  if (segment.ss_size > top) return {};
  return bounds_around(top - segment.ss_size, top, here);
#else
  pthread_attr_t attr;
#if defined(__NetBSD__)
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return {};
#else
  if (pthread_attr_init(&attr) != 0) return {};
  if (pthread_attr_get_np(pthread_self(), &attr) != 0) {
    pthread_attr_destroy(&attr);
    return {};
  }
#endif
  return bounds_from_attr(attr, here);
#endif
}

}  // namespace syntax::platform

#endif
