#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Standard allocator over the OS facade's heap, so containers handed between deliverables
// allocate and free their storage in the same heap. It goes through the deliverable's own
// allocation operators, which are that heap, so this header needs none of the facade.
template <class T>
class StdAllocator
{
public:
   using value_type = T;

   StdAllocator() noexcept = default;
   template <class U> StdAllocator(const StdAllocator<U>&) noexcept {}

   T* allocate(std::size_t n)
   {
      return static_cast<T*>(::operator new(uint64_t(n) * sizeof(T))); // throws std::bad_alloc
   }
   void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

   template <class U> bool operator==(const StdAllocator<U>&) const noexcept { return true; }
};
