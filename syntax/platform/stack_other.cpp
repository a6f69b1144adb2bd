// Any other host: its stack bounds are not known and no fresh stack is made, so the readers
// allow only a modest depth (see syntax/nesting_limit.h).

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_OTHER)

#include "syntax/platform/stack.h"

namespace syntax::platform {

StackBounds current_stack_bounds() noexcept {
  return {};
}

bool run_on_fresh_stack(size_t /*bytes*/, void (* /*fn*/)(void*, StackBounds),
                        void* /*arg*/) noexcept {
  return false;
}

}  // namespace syntax::platform

#endif
