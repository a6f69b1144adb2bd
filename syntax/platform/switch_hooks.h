#pragma once

// Tells the sanitizers about a switch to a fresh stack and back, which they cannot see:
// AddressSanitizer keeps its own record of the stack in use, ThreadSanitizer a call stack per
// context. Without a sanitizer every step is empty. Only the platform module includes this.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VORNIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIX_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define VORNIX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORNIX_TSAN 1
#endif
#endif

#if defined(VORNIX_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(VORNIX_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace syntax::platform {

// The steps of one round trip, in the order they are taken.
class SwitchHooks {
 public:
  // On the caller's stack, just before switching to the stack [bottom, bottom + size).
  void leaving_caller(const void* bottom, size_t size) {
#if defined(VORNIX_ASAN)
    bottom_ = bottom;
    size_ = size;
    __sanitizer_start_switch_fiber(&fake_stack_, bottom, size);
#else
    (void)bottom;
    (void)size;
#endif
#if defined(VORNIX_TSAN)
    // The switches in both directions order what runs on the fresh stack after the caller's
    // work before it, and the caller's work after it after.
    caller_fiber_ = __tsan_get_current_fiber();
    fiber_ = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(fiber_, 0);
#endif
  }
  // First thing on the fresh stack.
  void arrived() {
#if defined(VORNIX_ASAN)
    __sanitizer_finish_switch_fiber(nullptr, &caller_bottom_, &caller_size_);
#endif
  }
  // Last thing on the fresh stack, which is then abandoned: no fake stack to keep.
  void leaving_fresh_stack() {
#if defined(VORNIX_ASAN)
    __sanitizer_start_switch_fiber(nullptr, caller_bottom_, caller_size_);
#endif
  }
  // Back on the caller's stack, before the fresh one is released.
  void back_on_caller() {
#if defined(VORNIX_TSAN)
    __tsan_switch_to_fiber(caller_fiber_, 0);
    __tsan_destroy_fiber(fiber_);
#endif
#if defined(VORNIX_ASAN)
    __sanitizer_finish_switch_fiber(fake_stack_, nullptr, nullptr);
    __asan_unpoison_memory_region(bottom_, size_);
#endif
  }

 private:
#if defined(VORNIX_ASAN)
  void* fake_stack_ = nullptr;
  const void* bottom_ = nullptr;
  size_t size_ = 0;
  const void* caller_bottom_ = nullptr;
  size_t caller_size_ = 0;
#endif
#if defined(VORNIX_TSAN)
  void* caller_fiber_ = nullptr;
  void* fiber_ = nullptr;
#endif
};

}  // namespace syntax::platform
