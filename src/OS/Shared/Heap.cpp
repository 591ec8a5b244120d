/*
 * Supplies what the heap classes share: page reservation and commitment through mmap and mprotect,
 * block requests passed to malloc, and a list of caches that can be asked to report, purge or
 * limit themselves. Address space is first reserved without access, then committed piece by piece,
 * and may be decommitted and committed again before it is released. The statistics record is
 * common to all heaps of the process.
 */
#include "OS/Shared/Heap.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

bool Heap::outOfMemory_ = false;

Heap::Heap()
   : pageSize_(static_cast<int>(sysconf(_SC_PAGESIZE)))
{
}

Heap::~Heap()
{
   // Frees the array alone; the registered caches belong to others.
   std::free(reclaimables_);
}

uint64_t Heap::adjustedSize(uint64_t size)
{
   // malloc may answer null for a size of 0, which a caller would take for a failure.
   if (size == 0)
      return 1;
   // For example 131073 is rounded up to 131088 and becomes 131104, while 131072 stays as it is.
   if (size > 0x20000)
      return ((size + 15) & ~uint64_t(15)) + 16;
   return size;
}

HeapStats* Heap::getHeapStats()
{
   static HeapStats stats;
   return &stats;
}

void* Heap::osAlloc(uint64_t size)
{
   return std::malloc(adjustedSize(size));
}

void Heap::osFree(void* block)
{
   std::free(block);
}

void* Heap::osRealloc(void* block, uint64_t size)
{
   return std::realloc(block, size);
}

void* Heap::virtualAlloc(void* address, uint64_t size, eAllocationType type, eProtectFlags)
{
   switch (type) {
   case eCommit: {
      const uintptr_t page = uintptr_t(pageSize_);
      // mprotect needs a page-aligned start, so the range is widened downwards: with 4096-byte
      // pages, 0x10010 and size 0x20 become 0x10000 and length 0x30. Pages that are already
      // committed keep their contents, so neighbours sharing a page are not disturbed.
      const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
      const uint64_t length = size + (reinterpret_cast<uintptr_t>(address) - start);
      if (mprotect(reinterpret_cast<void*>(start), length, PROT_READ | PROT_WRITE) != 0)
         return nullptr;
      return address;
   }
   case eReserve: {
      // The address is a hint here, and touching the range faults until it is committed.
      void* p = mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      return p == MAP_FAILED ? nullptr : p;
   }
   case eReserveCommit: {
      // With an address the mapping must land exactly there and replaces what was mapped in that
      // range.
      const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (address ? MAP_FIXED : 0);
      void* p = mmap(address, size, PROT_READ | PROT_WRITE, flags, -1, 0);
      return p == MAP_FAILED ? nullptr : p;
   }
   default:
      return nullptr;
   }
}

void Heap::virtualDeAlloc(void* address, uint32_t size, eAllocationType type)
{
   virtualDeAlloc64(address, size, type);
}

void Heap::virtualDeAlloc64(void* address, uint64_t size, eAllocationType type)
{
   switch (type) {
   case eRelease:
      if (munmap(address, size) != 0)
         printf("virtualDealloc failed (%d)", errno);
      break;
   case eDecommit:
      // Fresh no-access pages in place: the contents and the physical memory go, the
      // addresses stay reserved.
      if (mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
         printf("virtualDealloc failed (%d)", errno);
      break;
   default:
      printf("virtualDealloc failed (%d)", errno);
      break;
   }
}

void Heap::registerReclaimable(iReclaimable* reclaimable)
{
   if (reclaimableCount_ == reclaimableCapacity_) {
      // Capacity goes 8, 16, 32 and so on. If realloc fails, the old array remains valid and the
      // new cache is left unregistered.
      const uint32_t capacity = reclaimableCapacity_ ? reclaimableCapacity_ * 2 : 8;
      void* grown = std::realloc(reclaimables_, capacity * sizeof(iReclaimable*));
      if (!grown)
         return;
      reclaimables_ = static_cast<iReclaimable**>(grown);
      reclaimableCapacity_ = capacity;
   }
   reclaimables_[reclaimableCount_++] = reclaimable;
}

void Heap::deRegisterReclaimable(iReclaimable* reclaimable)
{
   for (uint32_t i = 0; i < reclaimableCount_; ++i) {
      if (reclaimables_[i] == reclaimable) {
         // Closes the gap and keeps the registration order: removing index 1 of 5 moves 3 pointers
         // down.
         std::memmove(reclaimables_ + i, reclaimables_ + i + 1, (reclaimableCount_ - i - 1) * sizeof(iReclaimable*));
         --reclaimableCount_;
         return;
      }
   }
}

void Heap::report()
{
   for (uint32_t i = 0; i < reclaimableCount_; ++i) {
      reclaimables_[i]->reportUsage();
      OS()->utils()->log("\n\n", nullptr);
   }
}

void Heap::reclaim()
{
   // A purge must not deregister a cache: the next entry would slide into index i and be skipped.
   for (uint32_t i = 0; i < reclaimableCount_; ++i)
      reclaimables_[i]->purge();
}

void Heap::limitUsage()
{
   for (uint32_t i = 0; i < reclaimableCount_; ++i)
      reclaimables_[i]->limitUsage();
}

bool Heap::isPointerValid(void*) const
{
   return true;
}

bool Heap::outOfMemory() const
{
   return outOfMemory_;
}

namespace Zb {

void* OsHeap::alloc(uint64_t size)
{
   return std::malloc(adjustedSize(size));
}

void* OsHeap::reAlloc(void* block, uint64_t size)
{
   return std::realloc(block, size);
}

void OsHeap::deAlloc(void* block)
{
   std::free(block);
}

bool OsHeap::isPointerValid(void*) const
{
   return true;
}

} // namespace Zb
