// Any other host: its stack bounds are not known and no fresh stack is made, so the readers
// allow only a modest depth (see syntax/nesting_limit.h); threads are told apart by the standard
// library.

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_OTHER)

#include <cstring>
#include <thread>
#include <type_traits>

#include "syntax/platform/stack.h"
#include "syntax/platform/thread.h"

namespace syntax::platform {

StackBounds current_stack_bounds() noexcept {
  return {};
}

bool run_on_fresh_stack(size_t /*bytes*/, void (* /*fn*/)(void*, StackBounds),
                        void* /*arg*/) noexcept {
  return false;
}

// The standard identity, where the host's own is not known.
static_assert(sizeof(std::thread::id) <= ThreadTag::kBytes &&
              std::is_trivially_copyable_v<std::thread::id>);

ThreadTag ThreadTag::current() noexcept {
  ThreadTag tag;
  const std::thread::id self = std::this_thread::get_id();
  std::memcpy(tag.bytes_, &self, sizeof self);
  return tag;
}

bool ThreadTag::is_current() const noexcept {
  std::thread::id made;
  std::memcpy(&made, bytes_, sizeof made);
  return made == std::this_thread::get_id();
}

}  // namespace syntax::platform

#endif
