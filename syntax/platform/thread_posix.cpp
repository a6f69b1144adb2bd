// The thread's identity on the POSIX hosts: its `pthread_t`.

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_POSIX)

#include <pthread.h>

#include <cstring>
#include <type_traits>

#include "syntax/platform/thread.h"

namespace syntax::platform {

// The tag keeps the handle as raw bytes, so a `pthread_t` that is larger or not trivially copyable
// must stop the build.
static_assert(sizeof(pthread_t) <= ThreadTag::kBytes && std::is_trivially_copyable_v<pthread_t>);

ThreadTag ThreadTag::current() noexcept {
  ThreadTag tag;
  const pthread_t self = pthread_self();
  std::memcpy(tag.bytes_, &self, sizeof self);
  return tag;
}

bool ThreadTag::is_current() const noexcept {
  pthread_t made;
  std::memcpy(&made, bytes_, sizeof made);
  // POSIX leaves `pthread_t` opaque, so `pthread_equal` compares the handles, not `==`.
  return pthread_equal(made, pthread_self()) != 0;
}

}  // namespace syntax::platform

#endif
