#pragma once

// Which thread made a value, for values that only mean something on that thread. From the
// host's own thread identity (stack_windows.cpp, thread_posix.cpp, stack_other.cpp): the
// standard `std::thread::id` would need <thread>, which costs the compiler more than all the
// other standard headers of a unit together.

#include <cstddef>

namespace syntax::platform {

class ThreadTag {
 public:
  [[nodiscard]] static ThreadTag current() noexcept;
  [[nodiscard]] bool is_current() const noexcept;

  // Room for the identity on every host known; each source checks its own.
  static constexpr size_t kBytes = 8;

 private:
  unsigned char bytes_[kBytes] = {};
};

}  // namespace syntax::platform
