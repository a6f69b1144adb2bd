#include "syntax/deep_stack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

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

namespace syntax {

namespace {

// The most stack that one level of nesting takes on any recursive path, with a margin, and
// the frames below the first level (the macro's entry, the reads before the first recursion,
// the work after the last). Measured by tests/core/deep_input_test.cpp, which fails when a
// path outgrows them. Instrumented and unoptimised frames are several times larger.
#if defined(VORNIX_ASAN) || defined(VORNIX_TSAN) || !defined(__OPTIMIZE__)
constexpr size_t kBytesPerLevel = size_t{16} * 1024;
constexpr size_t kBytesBelow = size_t{512} * 1024;
#else
constexpr size_t kBytesPerLevel = size_t{2} * 1024;
constexpr size_t kBytesBelow = size_t{64} * 1024;
#endif
constexpr size_t kMaxStack = size_t{4} << 30;  // address space only: pages are committed on use

struct Trampoline {
  void (*fn)(void*, NestingLimit);
  void* arg;
  NestingLimit limit;
#if defined(VORNIX_ASAN)
  const void* caller_bottom = nullptr;
  size_t caller_size = 0;
#endif
};

extern "C" void vornix_stack_entry(void* p) {
  auto* t = static_cast<Trampoline*>(p);
#if defined(VORNIX_ASAN)
  __sanitizer_finish_switch_fiber(nullptr, &t->caller_bottom, &t->caller_size);
#endif
  t->fn(t->arg, t->limit);
#if defined(VORNIX_ASAN)
  // This stack is about to be abandoned: no fake stack to keep.
  __sanitizer_start_switch_fiber(nullptr, t->caller_bottom, t->caller_size);
#endif
}

#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool kCanSwitchStacks = true;
#else
constexpr bool kCanSwitchStacks = false;
#endif

// Switches the stack pointer to `top`, calls `entry(arg)` there, and switches back.
void call_with_stack_pointer(char* top, void (*entry)(void*), void* arg) {
#if defined(__x86_64__)
  asm volatile(
      "mov %%rsp, %%rbx\n\t"
      "mov %[top], %%rsp\n\t"
      "call *%[entry]\n\t"
      "mov %%rbx, %%rsp\n\t"
      : "+D"(arg)
      : [top] "r"(top), [entry] "r"(entry)
      : "rbx", "rax", "rcx", "rdx", "rsi", "r8", "r9", "r10", "r11", "memory", "cc", "xmm0", "xmm1",
        "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
        "xmm13", "xmm14", "xmm15", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
        "st(7)");
#elif defined(__aarch64__)
  register void* x0 asm("x0") = arg;
  asm volatile(
      "mov x19, sp\n\t"
      "mov sp, %[top]\n\t"
      "blr %[entry]\n\t"
      "mov sp, x19\n\t"
      : "+r"(x0)
      : [top] "r"(top), [entry] "r"(entry)
      : "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14",
        "x15", "x16", "x17", "x18", "x19", "x30", "memory", "cc", "v0", "v1", "v2", "v3", "v4",
        "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25",
        "v26", "v27", "v28", "v29", "v30", "v31");
#else
  (void)top;
  (void)entry;
  (void)arg;
#endif
}

// Reserves a stack of `size` bytes and calls `fn` there; false when the reservation fails.
bool run_on_fresh_stack(size_t size, void (*fn)(void*, NestingLimit), void* arg) noexcept {
  if (!kCanSwitchStacks) return false;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size = (size + page - 1) / page * page;
  void* base = mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) return false;
  // A guard page below the stack turns an overflow into a fault instead of silent corruption.
  mprotect(base, page, PROT_NONE);
  char* bottom = static_cast<char*>(base) + page;
  char* top = bottom + size;
  top -= reinterpret_cast<uintptr_t>(top) % 16;

  Trampoline t{fn, arg, nesting_limit_for(static_cast<size_t>(top - bottom))};
#if defined(VORNIX_ASAN)
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, bottom, size);
#endif
#if defined(VORNIX_TSAN)
  // The race detector keeps a call stack per context; the fresh stack gets its own, and the
  // switches in both directions order what runs there after and before the caller's work.
  void* caller_fiber = __tsan_get_current_fiber();
  void* fiber = __tsan_create_fiber(0);
  __tsan_switch_to_fiber(fiber, 0);
#endif
  call_with_stack_pointer(top, vornix_stack_entry, &t);
#if defined(VORNIX_TSAN)
  __tsan_switch_to_fiber(caller_fiber, 0);
  __tsan_destroy_fiber(fiber);
#endif
#if defined(VORNIX_ASAN)
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
  __asan_unpoison_memory_region(bottom, size);
#endif
  munmap(base, size + page);
  return true;
}

// Bytes of the current thread's stack below this frame, or 0 when they are not known exactly.
// The main thread's stack is left alone: it grows on demand, bounded by limits that can change
// (and by the address space, which may be what is used up), and its bounds are only to be read
// from the process's memory map.
[[gnu::noinline]] size_t room_on_this_stack() noexcept {
#if defined(__linux__) && defined(__GLIBC__)
  if (getpid() == static_cast<pid_t>(syscall(SYS_gettid))) return 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  size_t guard = 0;
  bool known = pthread_attr_getstack(&attr, &low, &size) == 0 &&
               pthread_attr_getguardsize(&attr, &guard) == 0;
  pthread_attr_destroy(&attr);
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // The guard is taken off again in case the reported stack includes it.
  auto bottom = reinterpret_cast<uintptr_t>(low) + guard;
  if (!known || here <= bottom || here > reinterpret_cast<uintptr_t>(low) + size) return 0;
  return here - bottom;
#else
  return 0;
#endif
}

}  // namespace

size_t stack_bytes_for(size_t levels) {
  size_t most = (kMaxStack - kBytesBelow) / kBytesPerLevel;
  return kBytesBelow + (levels < most ? levels : most) * kBytesPerLevel;
}

NestingLimit nesting_limit_for(size_t stack_bytes) {
  size_t levels = stack_bytes > kBytesBelow ? (stack_bytes - kBytesBelow) / kBytesPerLevel : 0;
  return {static_cast<uint32_t>(levels < kMaxNestingDepth ? levels : kMaxNestingDepth)};
}

bool run_on_deep_stack(size_t stack_bytes, void (*fn)(void*, NestingLimit), void* arg,
                       const StackOptions& options) noexcept {
  const size_t small = stack_bytes_for(kSmallInputTokens);
  const size_t floor = options.smallest_stack > small ? options.smallest_stack : small;
  for (size_t size = stack_bytes > floor ? stack_bytes : floor;;
       size = size / 2 > floor ? size / 2 : floor) {
    if (size <= options.largest_reservation && run_on_fresh_stack(size, fn, arg)) return true;
    if (size == floor) break;
  }
  size_t room = room_on_this_stack();
  if (room < floor) return false;
  fn(arg, nesting_limit_for(room));
  return true;
}

}  // namespace syntax
