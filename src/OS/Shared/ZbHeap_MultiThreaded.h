#pragma once

#include "OS/Mac/CriticalSection.h"
#include "OS/Shared/Heap.h"
#include "OS/ZbExport.h"

#include <cstdint>

namespace Zb {

// Holder of one recursive critical section.
class OsLock
{
public:
   OsLock()
      : cs_(0)
   {
   }

   void lock() { cs_.lock(); }
   void unlock() { cs_.unlock(); }

private:
   OSInternal::CriticalSection cs_;
};

// General-purpose heap with per-size free lists. Requests up to 32,764 bytes come from one
// of 2048 bins, each cut from 64 KiB chunks of 4 MiB regions and locked on its own, so
// threads allocating different sizes do not contend; a block carries its size in the four
// bytes before the payload, which is 16-byte aligned. Larger blocks go to the large-object
// heap. Small blocks' memory goes back to the system only when the heap is destroyed.
// Exhaustion is waited out in steps of 10 ms with outOfMemory() answering true.
// Lock order: a bin's lock, then the region lock; no thread holds two bin locks.
class HOSTOS_API MTHeap : public Heap
{
public:
   static constexpr uint32_t kBinCount = 2048;
   static constexpr uint64_t kLargestSmallBlock = 32764;

   MTHeap();
   ~MTHeap() override;

   void* alloc(uint64_t size) override;
   void* reAlloc(void* block, uint64_t size) override;
   // Throws Zb::Exception::RuntimeError for a pointer that is not the payload of a small
   // block of its bin.
   void deAlloc(void* block) override;
   void report() override;

   // 0xFFFF for sizes the bins do not serve.
   static constexpr uint32_t getBinIndexFromSize(uint64_t size) { return size + 3 > 0x7FFF ? 0xFFFF : uint32_t(size + 3) >> 4; }
   // The stride of the bin's blocks.
   static constexpr uint32_t getBinMaxSize(uint32_t bin) { return 16 * bin + 16; }
   // The payload a block of the bin holds.
   static constexpr uint32_t getBinFreeSize(uint32_t bin) { return 16 * bin + 12; }
   static constexpr uint32_t getBinMinSize(uint32_t bin) { return 16 * bin + 1; }

   // malloc that waits until memory arrives.
   static void* osAlloc(uint64_t size);
   static void osFree(void* block);
   static void* osRealloc(void* block, uint64_t size);

   uint32_t regionCount() const { return regionCount_; }

private:
   struct Bin
   {
      Bin()
         : lock(0)
      {
      }

      OSInternal::CriticalSection lock;
      void* head = nullptr;
   };

   void getMoreVmem();
   char* getAlignedChunk();
   void getMoreMemoryForBin(uint32_t bin);

   OsLock regionLock_;
   Bin bins_[kBinCount];
   char* nextChunk_ = nullptr;
   uint64_t bytesLeft_ = 0;
   // Storage from malloc, like the reclaimable list.
   char** regions_ = nullptr;
   uint32_t regionCount_ = 0;
   uint32_t regionCapacity_ = 0;
};

} // namespace Zb
