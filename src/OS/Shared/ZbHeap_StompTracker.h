#pragma once

#include "OS/Mac/CriticalSection.h"
#include "OS/Shared/Heap.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <typeinfo>

namespace Zb {

// Debugging heap that catches writes outside a block and use of released blocks. Every
// block has pages of its own behind an inaccessible guard page, with its payload ending
// within 7 bytes of its last committed byte; the unused bytes of its pages hold a marker
// that is checked on release. Released pages are decommitted at once and their range is
// quarantined for 2 ms before it is handed out again. All state is process-wide under one
// recursive lock, so any number of STHeap objects share it; any thread may use them.
// Exhausted bookkeeping and refused memory throw Zb::Exception::RuntimeError.
class HOSTOS_API STHeap : public Heap
{
public:
   void* alloc(uint64_t size) override;
   void* reAlloc(void* block, uint64_t size) override;
   void deAlloc(void* block) override;
   bool isPointerValid(void* block) const override;
   bool outOfMemory() const override;

   // The size recorded for a live block; 0 for null or a damaged header.
   static uint64_t ptrSize(void* payload);
};

// The 16 bytes in front of every payload.
struct StompTrackerInfo
{
   uint64_t size;
   uint64_t check; // ~size
};

// One free range of address space.
struct Slot
{
   uint64_t size;
   char* start;
   double readyTime; // milliseconds of timeNow()
   Slot* next;
   Slot* prev;
};

// The free address ranges: bins by page count (the last one for every longer range), all
// ranges on one list on which the ranges of a bin lie together in arrival order. Slots come
// from a fixed table, so recording a range never allocates. Used under the heap's lock.
class StompTrackerBinList
{
public:
   StompTrackerBinList(uint64_t granularity, uint64_t binCount, uint64_t firstBinPages, uint64_t slotCapacity);
   StompTrackerBinList(const StompTrackerBinList&) = delete;
   StompTrackerBinList& operator=(const StompTrackerBinList&) = delete;

   void initPoolAndBins();
   // A range of exactly size bytes cut from the first ready range of the size's bin or
   // above, or null; readyTime receives the ready time of the range it came from.
   char* allocBlock(uint64_t size, double& readyTime);
   // A negative ready time means 2 ms from now.
   void freeBlock(uint64_t size, char* start, double readyTime);
   void removeSlotFromBigList(Slot* slot, bool keepBins);
   uint64_t deduceBinIndex(uint64_t size) const;
   // Merges adjacent ready ranges; ranges still in quarantine are recorded again after
   // them, by ready time.
   void defrag();
   void* alloc_(uint64_t bytes);
   [[noreturn]] void splat();
   void initHeap() {}

   uint64_t binCount() const { return numBins_; }
   uint64_t rangesInBin(uint64_t bin) const { return binCounts_[bin]; }
   const Slot* firstRange() const { return head_; }

private:
   void append(Slot* slot);

   uint64_t granularity_;
   uint64_t numBins_;
   uint64_t firstBinPages_;
   uint64_t slotCapacity_;
   Slot* spare_ = nullptr;
   Slot* head_ = nullptr;
   Slot* tail_ = nullptr;
   Slot** binFirst_ = nullptr;
   Slot** binLast_ = nullptr;
   uint64_t* binCounts_ = nullptr;
};

struct StompTrackerStats
{
   struct Region
   {
      uint64_t first;
      uint64_t last;
      uint64_t size;
   };

   uint64_t reserved;       // address space reserved in total
   uint64_t committed;      // bytes committed for blocks in use
   uint64_t regionCount;
   uint64_t lastRegionSize;
   uint64_t requested;      // bytes requested by blocks in use
   Region regions[16];      // the first 16 regions
};

extern OSInternal::CriticalSection* plock;
extern StompTrackerStats stats;
extern uint64_t totalFrees;
extern StompTrackerBinList* bl;

void init();
void initCs();
void init2();
void enter();
void leave();
double now();
void getMoreMemory();
void scanOnFree(char* start, char* end, StompTrackerInfo* header, char* payload);
// The heap does not know the types of its blocks: reports name the untyped pointer.
const std::type_info& getObjectType(void* block);
void dumpStats(void*);
void fragReport(void*);
void defragLight(void*);
void defragHeavy(void*);

} // namespace Zb
