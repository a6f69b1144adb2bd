#pragma once

// Shared by the nesting tests: deep inputs built by repetition, and a thread with the stack a
// compiler thread commonly has, on which a release build must take thousands of levels.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace syntax::testing {

// Instrumented or unoptimised frames are several times larger; such builds get their stack from
// with_deep_stack, which sizes it for them, and skip the tests on an ordinary thread.
#if defined(__SANITIZE_ADDRESS__)
#define NESTING_BIG_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NESTING_BIG_FRAMES 1
#endif
#endif
#if !defined(__OPTIMIZE__)
#define NESTING_BIG_FRAMES 1
#endif
#if defined(NESTING_BIG_FRAMES)
inline constexpr bool kReleaseFrames = false;
#else
inline constexpr bool kReleaseFrames = true;
#endif

inline constexpr const char* kNotReleaseFrames =
    "frames of this build are not those of a release build";

inline std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Runs `fn` on a thread with an 8 MiB stack, the size a compiler thread commonly has.
inline void on_small_thread(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{8} << 20);
  pthread_t thread;
  auto call = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace syntax::testing
