#pragma once

// What deep recursion needs from the host: where the stack it runs on ends, and a fresh stack
// to go on with when that one is nearly used up. One source per OS family (stack_linux.cpp,
// stack_darwin.cpp, stack_bsd.cpp, stack_windows.cpp, stack_other.cpp for the rest) and the
// context switch that the POSIX hosts share (stack_posix.cpp); each is empty on other hosts.

#include <cstddef>
#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
// The intrinsic by itself, without the whole of <intrin.h> in every source that parses.
extern "C" void* _AddressOfReturnAddress();  // NOLINT(bugprone-reserved-identifier)
#pragma intrinsic(_AddressOfReturnAddress)
#endif

namespace syntax::platform {

// A stack's usable addresses, [low, high); it grows down towards `low`. Empty when not known.
struct StackBounds {
  uintptr_t low = 0;
  uintptr_t high = 0;

  [[nodiscard]] bool known() const { return low < high; }
  [[nodiscard]] bool contains(uintptr_t at) const { return low < at && at <= high; }
};

// The bounds of the stack the caller runs on, or unknown: also when the caller's frame lies
// outside what the thread reports (the compiler may run us on a stack segment of its own).
[[nodiscard]] StackBounds current_stack_bounds() noexcept;

// Where the stack is at the caller. The frame itself rather than a local's address, which
// AddressSanitizer may move to a stack of its own.
inline uintptr_t stack_position() noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
  return reinterpret_cast<uintptr_t>(_AddressOfReturnAddress());
#else
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// Calls `fn(arg, bounds)` on a freshly reserved stack of at least `bytes` bytes, pages
// committed as they are used, and comes back when it returns; false, without calling `fn`,
// when no such stack can be had (on this host, or with the address space used up). `fn` must
// not throw.
[[nodiscard]] bool run_on_fresh_stack(size_t bytes, void (*fn)(void*, StackBounds),
                                      void* arg) noexcept;

}  // namespace syntax::platform
