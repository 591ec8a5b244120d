#pragma once

#include "OS/iHeap.h"

#include <cstdint>

// Process-wide heap statistics; the large-object heap fills the first three fields.
struct HeapStats
{
   uint64_t values[6] = {};
};

// Common base of the heap classes: virtual memory over mmap, the registry of reclaimable
// caches, and the size rule of block requests.
class Heap : public iHeap
{
public:
   Heap();
   ~Heap() override;
   Heap(const Heap&) = delete;
   Heap& operator=(const Heap&) = delete;

   void* virtualAlloc(void* address, uint64_t size, eAllocationType type, eProtectFlags protection) override;
   void virtualDeAlloc(void* address, uint32_t size, eAllocationType type) override;
   void registerReclaimable(iReclaimable* reclaimable) override;
   void deRegisterReclaimable(iReclaimable* reclaimable) override;
   void report() override;
   void reclaim() override;
   void limitUsage() override;
   bool isPointerValid(void* block) const override;
   bool outOfMemory() const override;

   // 0 becomes 1; above 128 KiB, rounded up to 16 and 16 more; otherwise unchanged.
   static uint64_t adjustedSize(uint64_t size);
   static HeapStats* getHeapStats();
   // virtualDeAlloc with a 64-bit size, for ranges the interface's 32-bit size cannot carry.
   static void virtualDeAlloc64(void* address, uint64_t size, eAllocationType type);

   // True while an allocation waits for memory; shared by all heaps.
   static bool outOfMemory_;

   int pageSize() const { return pageSize_; }
   uint32_t reclaimableCount() const { return reclaimableCount_; }

protected:
   static void* osAlloc(uint64_t size);
   static void osFree(void* block);
   static void* osRealloc(void* block, uint64_t size);

private:
   // Storage from malloc: heaps exist before any module allocator may be used.
   iReclaimable** reclaimables_ = nullptr;
   uint32_t reclaimableCount_ = 0;
   uint32_t reclaimableCapacity_ = 0;
   int pageSize_;
};

namespace Zb {

// The heap the OS facade hands out: a thin layer over malloc.
class OsHeap : public Heap
{
public:
   void* alloc(uint64_t size) override;
   void* reAlloc(void* block, uint64_t size) override;
   void deAlloc(void* block) override;
   bool isPointerValid(void* block) const override;
};

} // namespace Zb
