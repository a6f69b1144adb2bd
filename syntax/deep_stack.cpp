#include "syntax/deep_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VORNIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIX_ASAN 1
#endif
#endif

#if defined(VORNIX_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace syntax {

namespace {

#if defined(VORNIX_ASAN) || !defined(__OPTIMIZE__)
// Instrumented and unoptimised frames are several times larger.
constexpr size_t kBytesPerToken = size_t{16} * 1024;
#else
constexpr size_t kBytesPerToken = size_t{2} * 1024;
#endif
constexpr size_t kMinStack = size_t{1} << 20;
constexpr size_t kMaxStack = size_t{4} << 30;  // address space only: pages are committed on use

struct Trampoline {
  void (*fn)(void*);
  void* arg;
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
  t->fn(t->arg);
#if defined(VORNIX_ASAN)
  // This stack is about to be abandoned: no fake stack to keep.
  __sanitizer_start_switch_fiber(nullptr, t->caller_bottom, t->caller_size);
#endif
}

// Switches the stack pointer to `top`, calls `entry(arg)` there, and switches back.
bool call_with_stack_pointer(char* top, void (*entry)(void*), void* arg) {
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
  return true;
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
  return true;
#else
  (void)top;
  (void)entry;
  (void)arg;
  return false;
#endif
}

}  // namespace

size_t stack_bytes_for(size_t tokens) {
  size_t want = tokens > kMaxStack / kBytesPerToken ? kMaxStack : tokens * kBytesPerToken;
  return std::clamp(want, kMinStack, kMaxStack);
}

void run_on_fresh_stack(size_t stack_bytes, void (*fn)(void*), void* arg) noexcept {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = (stack_bytes + page - 1) / page * page;
  void* base = mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) {
    fn(arg);
    return;
  }
  // A guard page below the stack turns an overflow into a fault instead of silent corruption.
  mprotect(base, page, PROT_NONE);
  char* bottom = static_cast<char*>(base) + page;
  char* top = bottom + size;
  top -= reinterpret_cast<uintptr_t>(top) % 16;

  Trampoline t{fn, arg};
#if defined(VORNIX_ASAN)
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, bottom, size);
#endif
  bool switched = call_with_stack_pointer(top, vornix_stack_entry, &t);
#if defined(VORNIX_ASAN)
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
  __asan_unpoison_memory_region(bottom, size);
#endif
  munmap(base, size + page);
  if (!switched) fn(arg);
}

}  // namespace syntax
