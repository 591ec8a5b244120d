#include "OS/Shared/ZbHeap_MultiThreaded.h"

#include "OS/Shared/ZbHeap_LargeObject.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "Zb/ZbException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Zb {

namespace {

const char* const kSourceFile = "OS/Shared/ZbHeap_MultiThreaded";
constexpr uint64_t kRegionSize = 0x400000;
constexpr uint64_t kChunkSize = 0x10000;
// A block's payload starts this far into its stride: the size field comes first.
constexpr uintptr_t kFirstBlockOffset = 12;

void setOutOfMemory(bool value)
{
   __atomic_store_n(&Heap::outOfMemory_, value, __ATOMIC_RELAXED);
}

// The free-list link sits in the first 8 bytes of a free block, which are only 4-byte
// aligned.
void* nextOf(const void* block)
{
   void* next;
   memcpy(&next, block, sizeof next);
   return next;
}

void setNext(void* block, void* next)
{
   memcpy(block, &next, sizeof next);
}

uint32_t* sizeField(void* block)
{
   return static_cast<uint32_t*>(block);
}

// The size field of a large block only has to exceed the largest small size: sizes beyond
// 32 bits saturate instead of wrapping into the small range.
uint32_t largeSizeField(uint64_t size)
{
   return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
}

LargeObjectHeap* largeObjects()
{
   return LargeObjectHeap::instance();
}

// The size rule without a call for the sizes it leaves alone.
uint64_t adjusted(uint64_t size)
{
   return size == 0 || size > 0x20000 ? Heap::adjustedSize(size) : size;
}

} // namespace

MTHeap::MTHeap()
{
   getMoreVmem();
   for (Bin& bin : bins_)
      bin.head = nullptr;
}

MTHeap::~MTHeap()
{
   for (uint32_t i = 0; i < regionCount_; ++i)
      virtualDeAlloc(regions_[i], uint32_t(kRegionSize), eRelease);
   std::free(regions_);
}

void* MTHeap::osAlloc(uint64_t size)
{
   void* block = std::malloc(size);
   if (block)
      return block;
   while (!block) {
      setOutOfMemory(true);
      OS()->threadMgr()->sleep(10);
      block = std::malloc(size);
   }
   setOutOfMemory(false);
   return block;
}

void MTHeap::osFree(void* block)
{
   std::free(block);
}

void* MTHeap::osRealloc(void* block, uint64_t size)
{
   return std::realloc(block, size);
}

void MTHeap::getMoreVmem()
{
   void* region = virtualAlloc(nullptr, kRegionSize, eReserveCommit, eReadWrite);
   if (!region) {
      while (!region) {
         setOutOfMemory(true);
         OS()->threadMgr()->sleep(10);
         region = virtualAlloc(nullptr, kRegionSize, eReserveCommit, eReadWrite);
      }
      setOutOfMemory(false);
   }

   regionLock_.lock();
   if (regionCount_ == regionCapacity_) {
      const uint32_t capacity = regionCapacity_ ? regionCapacity_ * 2 : 16;
      if (void* grown = std::realloc(regions_, capacity * sizeof(char*))) {
         regions_ = static_cast<char**>(grown);
         regionCapacity_ = capacity;
      }
   }
   if (regionCount_ < regionCapacity_)
      regions_[regionCount_++] = static_cast<char*>(region);
   // Chunks are 64 KiB aligned: the first starts at the next boundary strictly above the base.
   const uintptr_t base = reinterpret_cast<uintptr_t>(region);
   nextChunk_ = reinterpret_cast<char*>((base + kChunkSize) & ~(kChunkSize - 1));
   bytesLeft_ = kRegionSize - kChunkSize + (base & (kChunkSize - 1));
   regionLock_.unlock();
}

char* MTHeap::getAlignedChunk()
{
   regionLock_.lock();
   if (bytesLeft_ < kChunkSize)
      getMoreVmem();
   char* chunk = nextChunk_;
   nextChunk_ += kChunkSize;
   bytesLeft_ -= kChunkSize;
   regionLock_.unlock();
   return chunk;
}

void MTHeap::getMoreMemoryForBin(uint32_t bin)
{
   char* chunk = getAlignedChunk();
   const uint32_t stride = getBinMaxSize(bin);
   const uint32_t count = uint32_t(kChunkSize - 16) / stride;
   char* block = chunk + kFirstBlockOffset;
   for (uint32_t i = 1; i < count; ++i, block += stride)
      setNext(block, block + stride);
   setNext(block, nullptr);
   bins_[bin].head = chunk + kFirstBlockOffset;
}

void* MTHeap::alloc(uint64_t size)
{
   size = adjusted(size);
   if (size <= kLargestSmallBlock) {
      const uint32_t index = uint32_t(size + 3) >> 4;
      Bin& bin = bins_[index];
      bin.lock.lock();
      if (!bin.head)
         getMoreMemoryForBin(index);
      void* block = bin.head;
      bin.head = nextOf(block);
      bin.lock.unlock();
      *sizeField(block) = uint32_t(size);
      return static_cast<char*>(block) + 4;
   }
   char* block = static_cast<char*>(largeObjects()->Alloc(size + 16));
   *sizeField(block + 12) = largeSizeField(size);
   return block + 16;
}

void MTHeap::deAlloc(void* pointer)
{
   if (!pointer)
      return;
   char* block = static_cast<char*>(pointer) - 4;
   const uint32_t size = *sizeField(block);
   if (size > kLargestSmallBlock) {
      largeObjects()->Free(static_cast<char*>(pointer) - 16);
      return;
   }
   const uint32_t index = (size + 3) >> 4;
   if ((reinterpret_cast<uintptr_t>(block) % kChunkSize) % getBinMaxSize(index) != kFirstBlockOffset)
      throw Zb::Exception::RuntimeError("Attempt to free invalid pointer (invalid alignment)", kSourceFile, 277);
   Bin& bin = bins_[index];
   bin.lock.lock();
   setNext(block, bin.head);
   bin.head = block;
   bin.lock.unlock();
}

void* MTHeap::reAlloc(void* pointer, uint64_t size)
{
   if (!pointer)
      return alloc(size);
   char* block = static_cast<char*>(pointer) - 4;
   const uint32_t oldSize = *sizeField(block);
   if (oldSize <= kLargestSmallBlock) {
      const uint32_t index = (oldSize + 3) >> 4;
      if (getBinFreeSize(index) >= size) {
         // The field must go on naming this bin, or the release would look for the block
         // in a smaller one: a shrunk block records at least its bin's smallest size.
         const uint64_t smallest = index ? 16 * index - 3 : 0;
         *sizeField(block) = uint32_t(std::max<uint64_t>(size, smallest));
         return pointer;
      }
      void* moved = alloc(size);
      memcpy(moved, pointer, oldSize);
      deAlloc(pointer);
      return moved;
   }

   char* large = static_cast<char*>(pointer) - 16;
   if (size > 32768) {
      char* grown = static_cast<char*>(largeObjects()->Realloc(large, adjusted(size) + 16));
      if (!grown)
         return nullptr;
      *sizeField(grown + 12) = largeSizeField(size);
      return grown + 16;
   }
   void* moved = alloc(size);
   memcpy(moved, pointer, size);
   largeObjects()->Free(large);
   *sizeField(static_cast<char*>(moved) - 4) = uint32_t(size);
   return moved;
}

void MTHeap::report()
{
   Heap::report();
   largeObjects()->reportUsage();
}

} // namespace Zb
