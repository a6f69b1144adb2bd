// Stack bounds, fresh stacks and the thread's identity on Windows. A fresh stack is a fiber's: the
// system switches the thread's recorded stack limits with it, so that C++ exceptions unwind there
// as on any stack.

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_WINDOWS)

// GetCurrentThreadStackLimits: Windows 8 and later.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif
#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#endif
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

#include "syntax/platform/bounds_check.h"
#include "syntax/platform/thread.h"

// The sanitizer hooks are left out here: they need the fresh stack's bounds before the switch,
// and a fiber's are known only on the fiber.

namespace syntax::platform {

namespace {

StackBounds windows_thread_stack() noexcept {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return {static_cast<uintptr_t>(low), static_cast<uintptr_t>(high)};
}

struct FiberCall {
  void (*fn)(void*, StackBounds);
  void* arg;
  void* caller;
};

void WINAPI windows_fiber_entry(void* p) {
  auto* call = static_cast<FiberCall*>(p);
  call->fn(call->arg, windows_thread_stack());
  // A fiber's function must not return: that would end the thread.
  SwitchToFiber(call->caller);
}

}  // namespace

StackBounds current_stack_bounds() noexcept {
  const uintptr_t here = stack_position();
  const StackBounds reported = windows_thread_stack();
  return bounds_around(reported.low, reported.high, here);
}

bool run_on_fresh_stack(size_t bytes, void (*fn)(void*, StackBounds), void* arg) noexcept {
  // A thread that is not a fiber yet becomes one for the switch, and is given back as it was.
  const bool was_fiber = IsThreadAFiber() != FALSE;
  void* caller = was_fiber ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
  if (caller == nullptr) return false;
  FiberCall call{fn, arg, caller};
  // Reserved as asked, committed as it is used.
  void* fiber = CreateFiberEx(0, bytes, FIBER_FLAG_FLOAT_SWITCH, &windows_fiber_entry, &call);
  if (fiber != nullptr) {
    SwitchToFiber(fiber);
    DeleteFiber(fiber);
  }
  if (!was_fiber) ConvertFiberToThread();
  return fiber != nullptr;
}

static_assert(sizeof(DWORD) <= ThreadTag::kBytes);

ThreadTag ThreadTag::current() noexcept {
  ThreadTag tag;
  const DWORD self = GetCurrentThreadId();
  std::memcpy(tag.bytes_, &self, sizeof self);
  return tag;
}

bool ThreadTag::is_current() const noexcept {
  DWORD made = 0;
  std::memcpy(&made, bytes_, sizeof made);
  return made == GetCurrentThreadId();
}

}  // namespace syntax::platform

#endif
