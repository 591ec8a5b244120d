#pragma once

#include "OS/ZbExport.h"
#include "OS/iCriticalSection.h"

#include <cstdint>
#include <map>
#include <set>

namespace Zb {

// A range of the large-object pool.
struct MemAlloc
{
   char* start;
   uint64_t length;

   char* end() const { return start + length; }
   bool operator<(const MemAlloc& other) const { return start < other.start; }
};

// Orders free ranges by length, then address: the first range not shorter than a request
// is its best fit, the lowest address among equals.
struct MemAllocBySize
{
   bool operator()(const MemAlloc& a, const MemAlloc& b) const
   {
      return a.length < b.length || (a.length == b.length && a.start < b.start);
   }
};

// The blocks of more than 32,764 bytes of the multi-threaded heap. One range of address
// space is reserved on first use ("VirtualPoolSizeMb" of the global settings, 1 TiB by
// default) and carved up by best fit; a block's pages are committed before it is handed
// out and the interior pages of a released block are given back at once. Requests the
// pool cannot serve go to malloc, and such blocks are told apart by lying outside the pool.
// One pool per process; every operation on it holds one recursive lock, so any thread may
// use it.
class HOSTOS_API LargeObjectHeap
{
public:
   using FreePool = std::set<MemAlloc>;
   using UsedPool = std::map<char*, uint64_t>;

   virtual ~LargeObjectHeap() = default;
   LargeObjectHeap(const LargeObjectHeap&) = delete;
   LargeObjectHeap& operator=(const LargeObjectHeap&) = delete;

   static LargeObjectHeap* instance();

   // Never null: without a fitting range the block comes from the waiting malloc.
   void* Alloc(uint64_t size);
   void Free(void* pointer);
   // Grows in place when the free range behind the block allows; blocks never shrink.
   // Null for an address inside the pool that is not a block in use.
   void* Realloc(void* pointer, uint64_t size);
   bool Validate(void* pointer);
   uint64_t Size(void* pointer);
   FreePool::iterator freePoolFindAddress(char* address);
   void coalesceBlocks(FreePool::iterator position);
   void reportUsage();
   bool debugChecks();

   // What the pool holds, for reports and tests.
   static char* poolBase() { return memBase_; }
   static char* poolLimit() { return memLimit_; }
   static uint64_t bytesInUse() { return memUsed_; }
   static const FreePool& freePool() { return freePool_; }
   static const UsedPool& usedPool() { return usedPool_; }

private:
   LargeObjectHeap();

   static bool inPool(const void* pointer);
   static void* fallbackAlloc(uint64_t size);
   static FreePool::iterator addFree(char* start, uint64_t length);
   static void eraseFree(FreePool::iterator record);
   static FreePool::iterator resizeFree(FreePool::iterator record, char* start, uint64_t length);

   static Zb::Ptr<iCriticalSection> lock_;
   static char* memBase_;
   static char* memLimit_;
   static char* memCommit_;
   static uint64_t memUsed_;
   static FreePool freePool_;
   // The free ranges by (length, start): best fit without walking the free pool.
   static std::set<MemAlloc, MemAllocBySize> freeBySize_;
   static UsedPool usedPool_;
};

} // namespace Zb
