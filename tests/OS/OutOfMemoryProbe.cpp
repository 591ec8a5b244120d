// Brings up the OS facade with one allocation failing: with ZB_FAIL_ALLOCATION=N the Nth
// call of malloc made while OS() builds its object returns null. Prints how many calls of
// malloc the bring-up made, then uses the facade once.
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

using Malloc = void* (*)(size_t);

std::atomic<Malloc> nextMalloc{nullptr};
std::atomic<bool> counting{false};
std::atomic<long> calls{0};
long failing = 0;

// Before every other initialiser of the program, as some of them allocate and so call OS().
__attribute__((constructor(101))) void bringUp()
{
   if (const char* n = std::getenv("ZB_FAIL_ALLOCATION"))
      failing = std::atol(n);
   counting = true;
   OS();
   counting = false;
}

} // namespace

// Stands in front of the process's malloc (the C library's, or a sanitizer's).
extern "C" void* malloc(size_t size)
{
   Malloc next = nextMalloc.load(std::memory_order_acquire);
   if (!next) {
      next = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
      nextMalloc.store(next, std::memory_order_release);
   }
   if (counting.load(std::memory_order_relaxed) && ++calls == failing)
      return nullptr;
   return next(size);
}

int main()
{
   std::printf("%ld\n", calls.load());
   void* block = OS()->heap()->alloc(64);
   OS()->heap()->deAlloc(block);
   return 0;
}
