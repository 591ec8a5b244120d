/*
 * Heap that exposes memory stomps: each block sits against the end of its own pages, behind an
 * inaccessible guard page, with marker bytes filling the gaps. STHeap commits pages from a
 * reserved range and writes a size header before the payload; on release it scans the markers,
 * decommits the pages and returns the range stamped with a ready time. StompTrackerBinList keeps
 * the free ranges in one linked list, grouped by page count, and merges neighbours now and then.
 * init() must run before the lock or the list is touched, and that one lock guards both the list
 * and the statistics.
 */
#include "OS/Shared/ZbHeap_StompTracker.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "Zb/ZbException.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Zb {

namespace {

const char* const kSourceFile = "OS/Shared/ZbHeap_StompTracker";
constexpr uint64_t kPage = 4096;
constexpr double kQuarantineMs = 2;
constexpr unsigned char kMarker = 0xBB;
constexpr uint64_t kRegionSize = 0x10000000;
constexpr uint64_t kSmallestRegion = 0x400000;
constexpr int kPasses = 50;
constexpr uint64_t kDefragInterval = 10000;

[[noreturn]] void fail(const char* message, int line)
{
   throw Zb::Exception::RuntimeError(message, kSourceFile, line);
}

// Bytes from the header to the end of the data pages.
uint64_t footprintOf(uint64_t size)
{
   // Adds the 16-byte header and rounds up to 8. A size of 100 gives (100 + 23) & ~7 = 120: header
   // 16, payload 100, 4 marker bytes behind it. Payloads are therefore 8-byte aligned, not
   // necessarily 16.
   return (size + 16 + 7) & ~uint64_t(7);
}

uint64_t dataLengthOf(uint64_t size)
{
   return (footprintOf(size) + kPage - 1) & ~(kPage - 1);
}

// The two words must be complements. Memory holding only marker bytes or only zeros fails, since
// both words are then equal.
bool headerIntact(const StompTrackerInfo* header)
{
   return header->check == ~header->size;
}

// Holds the heap's lock for a scope, and lets it go when an exception leaves the scope.
class Locked
{
public:
   Locked() { enter(); }
   ~Locked() { release(); }
   Locked(const Locked&) = delete;
   Locked& operator=(const Locked&) = delete;

   // May be called ahead of the destructor; held_ keeps the lock from being left twice.
   void release()
   {
      if (held_)
         leave();
      held_ = false;
   }

private:
   bool held_ = true;
};

void (*initCsFn)() = initCs;
std::once_flag initCsOnce;
std::atomic<bool> initialised{false};
alignas(OSInternal::CriticalSection) unsigned char lockStorage[sizeof(OSInternal::CriticalSection)];

} // namespace

OSInternal::CriticalSection* plock = nullptr;
StompTrackerStats stats = {};
uint64_t totalFrees = 0;
StompTrackerBinList* bl = nullptr;

// ---------------------------------------------------------------------------------------
// Set-up, lock and address space

void initCs()
{
   // Never destroyed: blocks may be released until the process ends.
   plock = new (lockStorage) OSInternal::CriticalSection(0);
}

void init()
{
   // The lock object has to exist before Locked can enter it.
   std::call_once(initCsOnce, [] {
      if (initCsFn) {
         initCsFn();
         initCsFn = nullptr;
      }
   });
   // Pairs with the release store below: a thread that reads true also sees bl and its bins. The
   // flag is tested again under the lock because another thread may have finished the set-up
   // meanwhile. If init2 throws, the flag stays false and the next caller starts over.
   if (initialised.load(std::memory_order_acquire))
      return;
   Locked locked;
   if (!initialised.load(std::memory_order_relaxed)) {
      init2();
      initialised.store(true, std::memory_order_release);
   }
}

void init2()
{
   stats = {};
   totalFrees = 0;
   // From malloc, as the base heap's own storage: this heap may be the one being set up.
   void* memory = std::malloc(sizeof(StompTrackerBinList));
   if (!memory)
      fail("Failed", 779);
   // No address space is reserved here; the first allocation finds the bins empty and calls
   // getMoreMemory.
   bl = new (memory) StompTrackerBinList(kPage, 100, 1, 500000);
   bl->initPoolAndBins();
}

// The lock must be recursive: STHeap::alloc holds it while getMoreMemory enters it again.
void enter()
{
   plock->lock();
}

void leave()
{
   plock->unlock();
}

double now()
{
   return OS()->utils()->timeNow();
}

// Halves the request after each refusal, from 256 MiB down to 4 MiB, then returns without adding
// anything; the caller learns of it when its next allocBlock fails.
void getMoreMemory()
{
   uint64_t size = kRegionSize;
   char* base;
   while (!(base = static_cast<char*>(OS()->heap()->virtualAlloc(nullptr, size, iHeap::eReserve, iHeap::eReadWrite)))) {
      size /= 2;
      if (size < kSmallestRegion)
         return;
   }
   Locked locked;
   // One inaccessible page stays at each end of the region; the rest is ready at once.
   bl->freeBlock(size - 2 * kPage, base + kPage, now() - 1);
   // Only the first 16 regions are listed, with an inclusive end address; the counters go on
   // beyond them.
   if (stats.regionCount < 16) {
      const uint64_t first = reinterpret_cast<uintptr_t>(base);
      stats.regions[stats.regionCount] = {first, first + size - 1, size};
   }
   ++stats.regionCount;
   stats.lastRegionSize = size;
   stats.reserved += size;
}

const std::type_info& getObjectType(void*)
{
   return typeid(void*);
}

// Must run while the pages are still committed. The gap behind the payload is at most 7 bytes; the
// one in front reaches from the first data page to the header. Each changed byte prints one
// message, and the release carries on.
void scanOnFree(char* start, char* end, StompTrackerInfo* header, char* payload)
{
   const char* type = getObjectType(payload).name();
   const unsigned char* const dataEnd = reinterpret_cast<const unsigned char*>(end);
   for (auto* p = reinterpret_cast<const unsigned char*>(payload + header->size); p < dataEnd; ++p) {
      if (*p != kMarker)
         printf("Beyond-end stompage detected in stFree!\nObject type: '%s'\n", type);
   }
   const unsigned char* const headerStart = reinterpret_cast<const unsigned char*>(header);
   for (auto* p = reinterpret_cast<const unsigned char*>(start); p < headerStart; ++p) {
      if (*p != kMarker)
         printf("Before-start stompage detected in stFree!\nObject type: '%s'\n", type);
   }
}

void dumpStats(void*)
{
}

void fragReport(void*)
{
}

void defragLight(void*)
{
}

void defragHeavy(void*)
{
}

// ---------------------------------------------------------------------------------------
// STHeap

void* STHeap::alloc(uint64_t size)
{
   init();
   const uint64_t n = adjustedSize(size);
   const uint64_t length = dataLengthOf(n);
   char* range = nullptr;
   {
      Locked locked;
      double ready;
      for (int pass = 0; !range; ++pass) {
         // A round tries the list, reserves a region, tries again and sleeps 100 ms. After 50
         // failed rounds, about five seconds of sleep, the request throws.
         if (pass == kPasses) {
            locked.release();
            fail("getBlock return NULL in atAlloc!", 506);
         }
         range = bl->allocBlock(length + kPage, ready);
         if (range)
            break;
         getMoreMemory();
         range = bl->allocBlock(length + kPage, ready);
         if (!range)
            OS()->threadMgr()->sleep(100);
      }
   }

   // The range's first page is the guard and stays inaccessible.
   char* data = range + kPage;
   // Needs no lock: the range has left the free list and belongs to this call alone.
   if (!virtualAlloc(data, length, eCommit, eReadWrite))
      fail("Failed to commit mem in stAlloc", 519);
   memset(data, kMarker, length);
   {
      Locked locked;
      stats.requested += n;
      stats.committed += length;
   }
   // Pushes the payload to the back of the last page, so a write running past the slack meets the
   // inaccessible page that follows. For n = 100 the header starts at 4096 - 120 = 3976 and the
   // payload covers 3992 to 4092.
   auto* header = reinterpret_cast<StompTrackerInfo*>(data + length - footprintOf(n));
   header->size = n;
   header->check = ~n;
   return header + 1;
}

void STHeap::deAlloc(void* payload)
{
   if (!payload)
      return;
   init();
   Locked locked;
   auto* header = static_cast<StompTrackerInfo*>(payload) - 1;
   // A damaged header gives no usable length, so the block is reported and stays committed and
   // counted.
   if (!headerIntact(header)) {
      printf("Header corrupted in stFree! (%s)", getObjectType(payload).name());
      return;
   }
   const uint64_t n = header->size;
   const uint64_t length = dataLengthOf(n);
   // The header lies in the first data page, because its offset is the page-rounded length minus
   // the footprint, always below 4096. For n = 5000 that is 8192 - 5016 = 3176, and rounding down
   // finds the start.
   char* data = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(header) & ~(kPage - 1));
   stats.requested -= n;
   stats.committed -= length;
   scanOnFree(data, data + length, header, static_cast<char*>(payload));
   // Has to follow the scan, which could not read the bytes afterwards. Until the pages are
   // committed again, a stale pointer into them faults.
   virtualDeAlloc64(data, length, eDecommit);
   bl->freeBlock(length + kPage, data - kPage, now() + kQuarantineMs);
   if (++totalFrees % kDefragInterval == 0)
      bl->defrag();
}

void* STHeap::reAlloc(void* payload, uint64_t size)
{
   // The block moves on every call, even when it shrinks. With a damaged old header ptrSize gives
   // 0, so nothing is copied and deAlloc reports the block.
   void* fresh = alloc(size);
   if (!payload)
      return fresh;
   memcpy(fresh, payload, std::min(size, ptrSize(payload)));
   deAlloc(payload);
   return fresh;
}

bool STHeap::isPointerValid(void*) const
{
   return true;
}

bool STHeap::outOfMemory() const
{
   return false;
}

uint64_t STHeap::ptrSize(void* payload)
{
   if (!payload)
      return 0;
   const auto* header = static_cast<const StompTrackerInfo*>(payload) - 1;
   return headerIntact(header) ? header->size : 0;
}

// ---------------------------------------------------------------------------------------
// StompTrackerBinList

StompTrackerBinList::StompTrackerBinList(uint64_t granularity, uint64_t binCount, uint64_t firstBinPages,
                                         uint64_t slotCapacity)
   : granularity_(granularity), numBins_(binCount), firstBinPages_(firstBinPages), slotCapacity_(slotCapacity)
{
}

void* StompTrackerBinList::alloc_(uint64_t bytes)
{
   void* memory = OS()->heap()->virtualAlloc(nullptr, bytes, iHeap::eReserveCommit, iHeap::eReadWrite);
   if (!memory)
      splat();
   return memory;
}

void StompTrackerBinList::splat()
{
   fail("Failed", 779);
}

void StompTrackerBinList::initPoolAndBins()
{
   Slot* slots = static_cast<Slot*>(alloc_(slotCapacity_ * sizeof(Slot)));
   // Chains the slots into the spare list; the last link stays null because fresh pages are zero.
   for (uint64_t i = 0; i + 1 < slotCapacity_; ++i)
      slots[i].next = &slots[i + 1];
   spare_ = slotCapacity_ ? slots : nullptr;
   // Fresh pages are zero: every bin starts empty.
   binFirst_ = static_cast<Slot**>(alloc_(numBins_ * sizeof(Slot*)));
   binLast_ = static_cast<Slot**>(alloc_(numBins_ * sizeof(Slot*)));
   binCounts_ = static_cast<uint64_t*>(alloc_(numBins_ * sizeof(uint64_t)));
}

uint64_t StompTrackerBinList::deduceBinIndex(uint64_t size) const
{
   // With the values from init2, bins 0 to 98 hold ranges of 1 to 99 pages and bin 99 those of 100
   // or more: 8192 bytes are 2 pages, so bin 1.
   const uint64_t pages = size / granularity_;
   if (pages < firstBinPages_)
      return 0;
   return std::min(pages - firstBinPages_, numBins_ - 1);
}

char* StompTrackerBinList::allocBlock(uint64_t size, double& readyTime)
{
   const double time = now();
   uint64_t bin = deduceBinIndex(size);
   // Starts at the bin for the request's page count and moves on to longer ranges while a bin is
   // empty or its first range is not ready.
   while (bin < numBins_ && (!binCounts_[bin] || binFirst_[bin]->readyTime > time))
      ++bin;
   if (bin == numBins_)
      return nullptr;

   Slot* slot = binFirst_[bin];
   if (bin == numBins_ - 1) {
      // The last bin holds ranges of every length beyond the others.
      uint64_t left = binCounts_[bin];
      while (left && slot->size < size) {
         slot = slot->next;
         --left;
      }
      if (!left)
         return nullptr;
   }
   char* start = slot->start;
   const uint64_t length = slot->size;
   readyTime = slot->readyTime;
   // Removal puts the slot on the spare list, where freeBlock picks it up for the remainder, so a
   // split needs no additional slot. Cutting 3 pages from 10 files the other 7 in bin 6 with the
   // old ready time.
   removeSlotFromBigList(slot, false);
   if (length > size)
      freeBlock(length - size, start + size, readyTime);
   return start;
}

void StompTrackerBinList::freeBlock(uint64_t size, char* start, double readyTime)
{
   Slot* slot = spare_;
   // Each free range occupies one slot; when none is left the call throws.
   if (!slot)
      splat();
   spare_ = slot->next;
   slot->size = size;
   slot->start = start;
   // A negative time asks for the usual quarantine, counted from now.
   slot->readyTime = readyTime < 0 ? now() + kQuarantineMs : readyTime;

   const uint64_t bin = deduceBinIndex(size);
   // A bin's ranges lie together: a new one goes after the bin's last, or at the very end.
   Slot* after = binCounts_[bin] ? binLast_[bin] : tail_;
   // A spare slot still linked at this place means the lists are corrupt, and linking it again
   // would close a cycle.
   if (after == slot || (after && after->next == slot))
      fail("Failed in freeblock", 978);
   slot->prev = after;
   slot->next = after ? after->next : nullptr;
   if (slot->next)
      slot->next->prev = slot;
   else
      tail_ = slot;
   if (after)
      after->next = slot;
   else
      head_ = slot;
   if (!binCounts_[bin])
      binFirst_[bin] = slot;
   binLast_[bin] = slot;
   ++binCounts_[bin];
}

void StompTrackerBinList::removeSlotFromBigList(Slot* slot, bool keepBins)
{
   if (!keepBins) {
      // The bin is derived from the slot's size, which must not change before removal.
      const uint64_t bin = deduceBinIndex(slot->size);
      if (--binCounts_[bin] == 0) {
         binFirst_[bin] = binLast_[bin] = nullptr;
      } else {
         // The neighbour belongs to the same bin, because a bin's ranges are contiguous and its
         // count is still above zero.
         if (binFirst_[bin] == slot)
            binFirst_[bin] = slot->next;
         if (binLast_[bin] == slot)
            binLast_[bin] = slot->prev;
      }
   }
   if (slot->prev)
      slot->prev->next = slot->next;
   else
      head_ = slot->next;
   if (slot->next)
      slot->next->prev = slot->prev;
   else
      tail_ = slot->prev;
   slot->prev = nullptr;
   slot->next = spare_;
   spare_ = slot;
}

void StompTrackerBinList::append(Slot* slot)
{
   const uint64_t size = slot->size;
   char* start = slot->start;
   const double readyTime = slot->readyTime;
   // freeBlock takes the top spare slot, so this same slot is relinked. Its next is overwritten
   // here, so a caller walking the old list must read it first.
   slot->next = spare_;
   spare_ = slot;
   freeBlock(size, start, readyTime);
}

void StompTrackerBinList::defrag()
{
   Slot* list = head_;
   head_ = tail_ = nullptr;
   for (uint64_t bin = 0; bin < numBins_; ++bin) {
      binFirst_[bin] = binLast_[bin] = nullptr;
      binCounts_[bin] = 0;
   }

   const double time = now();
   uint64_t readyCount = 0;
   uint64_t total = 0;
   for (Slot* slot = list; slot; slot = slot->next, ++total)
      readyCount += slot->readyTime <= time;

   // ready: the ready ranges in list order; order: their indices by address; waiting: the
   // quarantined ones.
   void* scratch = std::malloc((2 * readyCount + (total - readyCount) + 1) * sizeof(void*));
   if (!scratch) {
      // Without scratch memory the ranges go back in their old order, unmerged.
      for (Slot* slot = list; slot;) {
         Slot* next = slot->next;
         append(slot);
         slot = next;
      }
      return;
   }
   Slot** ready = static_cast<Slot**>(scratch);
   uint64_t* order = reinterpret_cast<uint64_t*>(ready + readyCount);
   Slot** waiting = reinterpret_cast<Slot**>(order + readyCount);
   uint64_t waitingCount = 0;
   readyCount = 0;
   for (Slot* slot = list; slot; slot = slot->next) {
      if (slot->readyTime <= time)
         ready[readyCount++] = slot;
      else
         waiting[waitingCount++] = slot;
   }

   // Each run of touching ready ranges becomes one range, kept by the run's member that
   // comes first in the list; the others go back to the spare slots.
   for (uint64_t i = 0; i < readyCount; ++i)
      order[i] = i;
   std::sort(order, order + readyCount, [ready](uint64_t a, uint64_t b) { return ready[a]->start < ready[b]->start; });
   for (uint64_t first = 0; first < readyCount;) {
      char* const runStart = ready[order[first]]->start;
      char* runEnd = runStart + ready[order[first]]->size;
      uint64_t keeper = order[first];
      uint64_t last = first + 1;
      // Ranges of different regions never touch, since getMoreMemory leaves out a page at both
      // ends; a merged range thus stays within one reservation.
      for (; last < readyCount && ready[order[last]]->start == runEnd; ++last) {
         runEnd += ready[order[last]]->size;
         keeper = std::min(keeper, order[last]);
      }
      for (uint64_t i = first; i < last; ++i) {
         if (order[i] == keeper)
            continue;
         Slot* absorbed = ready[order[i]];
         absorbed->prev = nullptr;
         absorbed->next = spare_;
         spare_ = absorbed;
         ready[order[i]] = nullptr;
      }
      // Say ready[0] is 0x5000 with size 0x2000 and ready[1] is 0x1000 with size 0x4000. The run
      // goes from 0x1000 to 0x7000, the keeper is index 0, and it ends up with start 0x1000 and
      // size 0x6000.
      ready[keeper]->start = runStart;
      ready[keeper]->size = uint64_t(runEnd - runStart);
      first = last;
   }

   // Ready ranges are appended before waiting ones, and those by ready time, because allocBlock
   // passes over a bin whose first range is not ready.
   for (uint64_t i = 0; i < readyCount; ++i) {
      if (ready[i])
         append(ready[i]);
   }
   std::stable_sort(waiting, waiting + waitingCount, [](const Slot* a, const Slot* b) { return a->readyTime < b->readyTime; });
   for (uint64_t i = 0; i < waitingCount; ++i)
      append(waiting[i]);
   std::free(scratch);
}

} // namespace Zb
