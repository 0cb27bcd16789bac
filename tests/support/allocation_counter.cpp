// Replaces the global operator new and delete for the test executable, so that per-frame code
// can be checked for allocations, and a failed allocation can be made to happen.
#include "tests/support/allocation_counter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
bool g_counting = false;
unsigned long g_count = 0;
// The GL driver allocates on threads of its own.
std::atomic<bool> g_failing{false};
std::atomic<unsigned long> g_untilFailure{0};
std::atomic<bool> g_failed{false};
std::atomic<bool> g_threw{false};
pid_t g_armedIn = 0;  // a child forked while armed allocates as it pleases
}  // namespace

namespace {

bool InLibrary(const Dl_info& info, const char* name) {
  return info.dli_fname && std::strstr(info.dli_fname, name);
}

// Whether the allocation that operator new was called for from `caller` is the program's own:
// made in the executable (the runtime is linked into it), or by the C++ library on its behalf
// (a string or container growing in a member the library holds).
bool FromProgram(void* caller) {
  Dl_info self{}, info{};
  if (!dladdr(reinterpret_cast<void*>(&FromProgram), &self) || !dladdr(caller, &info)) return false;
  if (info.dli_fbase == self.dli_fbase) return true;
  if (!InLibrary(info, "libstdc++")) return false;
  void* frames[32];
  const int count = backtrace(frames, 32);
  int i = 0;
  while (i < count && frames[i] != caller) ++i;
  for (; i < count; ++i) {
    if (!dladdr(frames[i], &info)) return false;
    if (!InLibrary(info, "libstdc++")) return info.dli_fbase == self.dli_fbase;
  }
  return false;
}

bool FailNow(void* caller, bool throwing) {
  if (!g_failing.load(std::memory_order_relaxed)) return false;
  unsigned long left = g_untilFailure.load();
  while (left > 1 && !g_untilFailure.compare_exchange_weak(left, left - 1)) {
  }
  if (left > 1 || getpid() != g_armedIn || !FromProgram(caller)) return false;
  bool expected = true;
  if (!g_failing.compare_exchange_strong(expected, false)) return false;
  g_failed = true;
  g_threw = throwing;
  return true;
}

void* Allocate(std::size_t size, std::size_t alignment, void* caller, bool throwing = false) {
  if (g_counting) ++g_count;
  if (FailNow(caller, throwing)) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment, void* caller) {
  if (void* p = Allocate(size, alignment, caller, true)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every form, so that no allocation escapes the count and none is freed by another allocator.
void* operator new(std::size_t size) {
  return AllocateOrThrow(size, 0, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
  return AllocateOrThrow(size, 0, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, 0, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, 0, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, std::size_t(a), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, std::size_t(a), __builtin_return_address(0));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace ember::test {

AllocationCounter::AllocationCounter() {
  g_count = 0;
  g_counting = true;
}

AllocationCounter::~AllocationCounter() { g_counting = false; }

unsigned long AllocationCounter::Count() const { return g_count; }

AllocationFailure::AllocationFailure(unsigned long nth) {
  // The first backtrace loads the unwinder, allocating: not while the failure is armed.
  void* frame[1];
  backtrace(frame, 1);
  g_failed = false;
  g_threw = false;
  g_armedIn = getpid();
  g_untilFailure = nth > 0 ? nth : 1;
  g_failing = true;
}

AllocationFailure::~AllocationFailure() { g_failing = false; }

bool AllocationFailure::Happened() const { return g_failed; }

bool AllocationFailure::Threw() const { return g_threw; }

}  // namespace ember::test
