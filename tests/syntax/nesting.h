#pragma once

// Shared by the nesting tests: deep inputs built by repetition, and threads with stacks of a
// chosen size.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace syntax::testing {

inline std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Runs `fn` on a thread with a stack of `bytes` bytes.
inline void on_thread_with_stack(size_t bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto call = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Runs `fn` on a thread with an 8 MiB stack, the size a compiler thread commonly has.
inline void on_small_thread(const std::function<void()>& fn) {
  on_thread_with_stack(size_t{8} << 20, fn);
}

}  // namespace syntax::testing
