// The fresh stack on the POSIX hosts: an anonymous mapping with a guard page below it, entered
// and left with the C library's contexts (no code of ours switches the stack pointer).

#include "syntax/platform/os_family.h"

#if defined(VORNIX_OS_POSIX)

#include "syntax/platform/stack.h"

#if defined(VORNIX_HAS_UCONTEXT)

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "syntax/platform/switch_hooks.h"

// macOS declares the context functions only for X/Open programs, and lays out ucontext_t by
// the same macro when that is first declared (see PosixContext).
#if defined(VORNIX_OS_DARWIN) && !defined(_XOPEN_SOURCE)
#define _XOPEN_SOURCE 700  // NOLINT(bugprone-reserved-identifier): the system's own switch
#endif
#include <ucontext.h>

#if defined(VORNIX_OS_DARWIN)
// Deprecated there, and still the system's one way to run on a stack of one's own.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif

#if !defined(MAP_ANONYMOUS)
#define MAP_ANONYMOUS MAP_ANON
#endif
#if !defined(MAP_NORESERVE)
#define MAP_NORESERVE 0
#endif
#if !defined(MAP_STACK)
#define MAP_STACK 0
#endif

namespace syntax::platform {

namespace {

struct PosixContext {
  ucontext_t context;
#if defined(VORNIX_OS_DARWIN)
  // The machine state follows the structure when another header declared it first without
  // _XOPEN_SOURCE; the C library writes it there either way.
  unsigned char machine_state[sizeof(*ucontext_t{}.uc_mcontext)];
#endif
};

struct PosixSwitch {
  void (*fn)(void*, StackBounds);
  void* arg;
  StackBounds bounds;
  PosixContext caller;
  PosixContext fresh;
  SwitchHooks hooks;
};

// makecontext passes `int` arguments only: the pointer comes in two halves.
void posix_stack_entry(int high_half, int low_half) {
  const uint64_t bits =
      (uint64_t{static_cast<uint32_t>(high_half)} << 32U) | static_cast<uint32_t>(low_half);
  auto* s = reinterpret_cast<PosixSwitch*>(  // NOLINT(performance-no-int-to-ptr): see above
      static_cast<uintptr_t>(bits));
  s->hooks.arrived();
  s->fn(s->arg, s->bounds);
  s->hooks.leaving_fresh_stack();
  // Returning resumes `caller`, the context's link.
}

}  // namespace

bool run_on_fresh_stack(size_t bytes, void (*fn)(void*, StackBounds), void* arg) noexcept {
  const long page_size = sysconf(_SC_PAGESIZE);
  const size_t page = page_size > 0 ? static_cast<size_t>(page_size) : 4096;
  if (bytes > SIZE_MAX - 2 * page) return false;
  const size_t size = (bytes + page - 1) / page * page;
  void* base = mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) return false;
  // A guard page below the stack turns an overflow into a fault instead of silent corruption.
  char* bottom = static_cast<char*>(base) + page;
  PosixSwitch s{
      fn, arg, {reinterpret_cast<uintptr_t>(bottom), reinterpret_cast<uintptr_t>(bottom + size)},
      {}, {},  {}};
  bool ran = mprotect(base, page, PROT_NONE) == 0 && getcontext(&s.fresh.context) == 0;
  if (ran) {
    s.fresh.context.uc_stack.ss_sp = bottom;
    s.fresh.context.uc_stack.ss_size = size;
    s.fresh.context.uc_link = &s.caller.context;
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&s));
    makecontext(&s.fresh.context, reinterpret_cast<void (*)()>(&posix_stack_entry), 2,
                static_cast<int>(static_cast<uint32_t>(bits >> 32U)),
                static_cast<int>(static_cast<uint32_t>(bits)));
    s.hooks.leaving_caller(bottom, size);
    ran = swapcontext(&s.caller.context, &s.fresh.context) == 0;
    s.hooks.back_on_caller();
  }
  munmap(base, size + page);
  return ran;
}

}  // namespace syntax::platform

#if defined(VORNIX_OS_DARWIN)
#pragma clang diagnostic pop
#endif

#else  // no contexts: musl, bionic, OpenBSD

namespace syntax::platform {

bool run_on_fresh_stack(size_t /*bytes*/, void (* /*fn*/)(void*, StackBounds),
                        void* /*arg*/) noexcept {
  return false;
}

}  // namespace syntax::platform

#endif
#endif
