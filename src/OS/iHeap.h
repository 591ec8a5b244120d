#pragma once

#include <cstdint>

// A component holding memory it can give back (texture caches and the like).
class iReclaimable
{
public:
   virtual ~iReclaimable() = default;
   virtual void purge() = 0;
   virtual void limitUsage() = 0;
   virtual void reportUsage() = 0;
};

// The heap of the process. Blocks may be allocated in one deliverable and released in
// another. Block operations are safe from any thread; the reclaimable registry is not
// locked and is used from the main thread only.
class iHeap
{
public:
   enum eAllocationType : uint32_t
   {
      eCommit = 0x1000,
      eReserve = 0x2000,
      eReserveCommit = 0x3000,
      eDecommit = 0x4000,
      eRelease = 0xC000
   };

   enum eProtectFlags : uint32_t
   {
      eReadWrite = 4
   };

   virtual ~iHeap() = default;

   virtual void* alloc(uint64_t size) = 0;
   virtual void* reAlloc(void* block, uint64_t size) = 0;
   virtual void deAlloc(void* block) = 0;
   virtual void* virtualAlloc(void* address, uint64_t size, eAllocationType type, eProtectFlags protection) = 0;
   virtual void virtualDeAlloc(void* address, uint32_t size, eAllocationType type) = 0;
   virtual void registerReclaimable(iReclaimable* reclaimable) = 0;
   virtual void deRegisterReclaimable(iReclaimable* reclaimable) = 0;
   virtual void report() = 0;
   virtual void reclaim() = 0;
   virtual void limitUsage() = 0;
   virtual bool isPointerValid(void* block) const = 0;
   virtual bool outOfMemory() const = 0;
};
