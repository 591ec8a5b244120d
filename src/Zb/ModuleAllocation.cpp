// The global allocation operators of one deliverable: all of its memory comes from, and
// returns to, the OS facade's heap, so blocks may cross deliverables freely. Kept local to
// the deliverable by its link script. The program defines the plain and array forms only
// (ZB_PROGRAM_ALLOCATION); libraries and plug-ins also define the nothrow forms. Beside
// them, the deliverable's copy of the reference counting that Zb::Ptr calls out of line.

#include "OS/PtrFwd.h"
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadAtomics.h"

#include <cstddef>
#include <new>

void* operator new(std::size_t size)
{
   void* block = OS()->heap()->alloc(size);
   if (!block)
      throw std::bad_alloc();
   return block;
}

void* operator new[](std::size_t size)
{
   return ::operator new(size);
}

void operator delete(void* block) noexcept
{
   OS()->heap()->deAlloc(block);
}

void operator delete[](void* block) noexcept
{
   ::operator delete(block);
}

// Sized forms, which the compiler calls for complete types, go the same way.
void operator delete(void* block, std::size_t) noexcept
{
   ::operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
   ::operator delete(block);
}

#if !defined(ZB_PROGRAM_ALLOCATION)

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
   try {
      return OS()->heap()->alloc(size);
   } catch (...) {
      return nullptr;
   }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
   return ::operator new(size, tag);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
   ::operator delete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
   ::operator delete(block);
}

#endif

// Out of line so that the handles' headers need no more of the facade than a declaration
// (OS/PtrFwd.h).
int32_t Zb::incRefCount(int32_t* count)
{
   return OS()->threadAtomics()->safeInc(count);
}

int32_t Zb::decRefCount(int32_t* count)
{
   return OS()->threadAtomics()->safeDec(count);
}
