#pragma once

#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"

#include <cstddef>
#include <new>

// Standard allocator over the OS facade's heap, so containers handed between deliverables
// allocate and free their storage in the same heap.
template <class T>
class StdAllocator
{
public:
   using value_type = T;

   StdAllocator() noexcept = default;
   template <class U> StdAllocator(const StdAllocator<U>&) noexcept {}

   T* allocate(std::size_t n)
   {
      void* p = OS()->heap()->alloc(uint64_t(n) * sizeof(T));
      if (!p)
         throw std::bad_alloc();
      return static_cast<T*>(p);
   }
   void deallocate(T* p, std::size_t) noexcept { OS()->heap()->deAlloc(p); }

   template <class U> bool operator==(const StdAllocator<U>&) const noexcept { return true; }
};
