// Brings up the OS facade with one allocation failing: with ZB_FAIL_ALLOCATION=N the Nth
// call of malloc made while OS() builds its object returns null. Prints how many calls of
// malloc the bring-up made, then uses the facade once.
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

using Malloc = void* (*)(size_t);

// Read and written with the compiler's atomic built-ins: malloc runs before a sanitizer's
// runtime is ready, and an out-of-line std::atomic member could be an instrumented copy.
Malloc nextMalloc = nullptr;
bool counting = false;
long calls = 0;
long failing = 0;

// Before every other initialiser of the program, as some of them allocate and so call OS().
__attribute__((constructor(101))) void bringUp()
{
   if (const char* n = std::getenv("ZB_FAIL_ALLOCATION"))
      failing = std::atol(n);
   __atomic_store_n(&counting, true, __ATOMIC_SEQ_CST);
   OS();
   __atomic_store_n(&counting, false, __ATOMIC_SEQ_CST);
}

} // namespace

// Stands in front of the process's malloc (the C library's, or a sanitizer's).
extern "C" void* malloc(size_t size)
{
   Malloc next = __atomic_load_n(&nextMalloc, __ATOMIC_ACQUIRE);
   if (!next) {
      next = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
      __atomic_store_n(&nextMalloc, next, __ATOMIC_RELEASE);
   }
   if (__atomic_load_n(&counting, __ATOMIC_RELAXED) && __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED) == failing)
      return nullptr;
   return next(size);
}

int main()
{
   std::printf("%ld\n", __atomic_load_n(&calls, __ATOMIC_RELAXED));
   void* block = OS()->heap()->alloc(64);
   OS()->heap()->deAlloc(block);
   return 0;
}
