/*
 * Allocates large blocks by best fit from one reserved address range. Free ranges are kept twice,
 * ordered by address for merging and by size for fitting, and live blocks are kept in a map from
 * start to length; together they cover the whole pool. Alloc commits pages and carves a block off
 * a free range, Free gives whole pages back and merges the range with its free neighbours, and
 * Realloc grows in place where it can. One lock guards all of this state. Requests the pool cannot
 * serve go to malloc, and a pointer outside the pool is treated as such a block.
 */
#include "OS/Shared/ZbHeap_LargeObject.h"

#include "OS/Shared/Heap.h"
#include "OS/Shared/HostOSSettings.h"
#include "OS/Shared/ZbHeap_MultiThreaded.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OS/iThreadManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Zb {

namespace {

constexpr uintptr_t kPage = 4096;
constexpr uint64_t kMegabyte = 1048576;

// Round to page boundaries, which mmap demands for a fixed address: 0x12345 goes down to 0x12000
// and up to 0x13000, and an aligned address stays put.
uintptr_t pageDown(uintptr_t address)
{
   return address & ~(kPage - 1);
}

uintptr_t pageUp(uintptr_t address)
{
   return (address + kPage - 1) & ~(kPage - 1);
}

// Gives the physical memory of [from, to) back while the addresses stay reserved.
void decommit(uintptr_t from, uintptr_t to)
{
   // Callers may pass an empty or reversed range, which small blocks produce.
   if (to > from)
      Heap::virtualDeAlloc64(reinterpret_cast<void*>(from), to - from, iHeap::eDecommit);
}

bool commit(void* start, uint64_t length)
{
   return OS()->heap()->virtualAlloc(start, length, iHeap::eCommit, iHeap::eReadWrite) != nullptr;
}

// Holds the pool's lock; may let it go early, before a slow call that needs no pool state.
class Hold
{
public:
   explicit Hold(iCriticalSection* lock)
      : lock_(lock)
   {
      lock_->lock();
   }
   ~Hold() { release(); }
   Hold(const Hold&) = delete;
   Hold& operator=(const Hold&) = delete;

   void release()
   {
      if (lock_)
         lock_->unlock();
      // Makes a second release harmless, so the destructor does not unlock again after an early
      // release.
      lock_ = nullptr;
   }

private:
   iCriticalSection* lock_;
};

// Bytes of address space for the pool. Without a settings store (or a readable value) the
// default applies.
uint64_t configuredPoolSize()
{
   LightweightString<char> text(HostOSSettings::kVirtualPoolSizeMbDefault);
   if (Zb::Ptr<iSettings> settings = OS()->shell()->getSettings(iSettings::eGlobal))
      text = settings->getValue(HostOSSettings::kVirtualPoolSizeMb, HostOSSettings::kVirtualPoolSizeMbDefault,
                                HostOSSettings::kSection);
   // atoi gives 0 for text that does not begin with a number, and that means no pool, just like
   // zero or a negative value. "64" gives 67108864 bytes.
   const int megabytes = atoi(text.c_str());
   return megabytes > 0 ? uint64_t(megabytes) * kMegabyte : 0;
}

} // namespace

Zb::Ptr<iCriticalSection> LargeObjectHeap::lock_;
char* LargeObjectHeap::memBase_ = nullptr;
char* LargeObjectHeap::memLimit_ = nullptr;
// End of the highest committed part of the pool. Alloc and Realloc raise it; Free can lower it.
char* LargeObjectHeap::memCommit_ = nullptr;
uint64_t LargeObjectHeap::memUsed_ = 0;
// This set and the next hold the same records in two orders, so change them through addFree,
// eraseFree and resizeFree to keep them in step.
LargeObjectHeap::FreePool LargeObjectHeap::freePool_;
std::set<MemAlloc, MemAllocBySize> LargeObjectHeap::freeBySize_;
LargeObjectHeap::UsedPool LargeObjectHeap::usedPool_;

LargeObjectHeap::LargeObjectHeap()
{
   const uint64_t size = configuredPoolSize();
   lock_ = OS()->threadMgr()->createCriticalSection(0);
   // With size 0 or a failed reservation the pool pointers stay null and no free range exists, so
   // each Alloc goes to the fallback.
   void* base = size ? OS()->heap()->virtualAlloc(nullptr, size, iHeap::eReserve, iHeap::eReadWrite) : nullptr;
   memBase_ = memCommit_ = static_cast<char*>(base);
   memLimit_ = base ? memBase_ + size : nullptr;
   if (base)
      addFree(memBase_, size);
   HeapStats* stats = Heap::getHeapStats();
   stats->values[0] = stats->values[2] = base ? size : 0;
}

LargeObjectHeap* LargeObjectHeap::instance()
{
   static LargeObjectHeap heap;
   return &heap;
}

bool LargeObjectHeap::inPool(const void* pointer)
{
   const char* p = static_cast<const char*>(pointer);
   // The limit is null when there is no pool, and then no pointer counts as inside.
   return memLimit_ && p >= memBase_ && p < memLimit_;
}

void* LargeObjectHeap::fallbackAlloc(uint64_t size)
{
   printf("No physical memory available, err %d\n", errno);
   return MTHeap::osAlloc(size);
}

LargeObjectHeap::FreePool::iterator LargeObjectHeap::addFree(char* start, uint64_t length)
{
   freeBySize_.insert(MemAlloc{start, length});
   return freePool_.insert(MemAlloc{start, length}).first;
}

void LargeObjectHeap::eraseFree(FreePool::iterator record)
{
   // The size order goes first: it needs the record's value, which is gone once the address order
   // erases it.
   freeBySize_.erase(*record);
   freePool_.erase(record);
}

// Moves or resizes a record in both orders without allocating; the caller keeps it clear
// of its neighbours, so its place in the address order does not change.
LargeObjectHeap::FreePool::iterator LargeObjectHeap::resizeFree(FreePool::iterator record, char* start, uint64_t length)
{
   // Set elements are constant in place, so the node is taken out, changed and put back. The old
   // iterator must not be used afterwards; callers continue with the returned one.
   auto bySize = freeBySize_.extract(*record);
   bySize.value() = MemAlloc{start, length};
   freeBySize_.insert(std::move(bySize));
   auto byAddress = freePool_.extract(record);
   byAddress.value() = MemAlloc{start, length};
   return freePool_.insert(std::move(byAddress)).position;
}

void* LargeObjectHeap::Alloc(uint64_t size)
{
   // Rounds to a multiple of 16 that is greater than the request: 0 gives 16, 16 gives 32 and 100
   // gives 112. All lengths in the pool therefore stay multiples of 16.
   const uint64_t length = (size & ~uint64_t(15)) + 16;
   Hold hold(lock_.get());
   // Best fit: the shortest range that holds the block, the lowest address among equals.
   const auto fit = freeBySize_.lower_bound(MemAlloc{nullptr, length});
   if (fit == freeBySize_.end()) {
      hold.release();
      return fallbackAlloc(size);
   }
   // Copied now because the record behind fit is erased or resized below.
   char* start = fit->start;
   // Pages below the commit mark may have been given back by a release: commit every time.
   if (!commit(start, length)) {
      hold.release();
      return fallbackAlloc(size);
   }
   if (start + length > memCommit_)
      memCommit_ = start + length;

   // The block comes off the front of the range; what is left keeps its end and moves its start up
   // by length.
   const auto record = freePool_.find(*fit);
   if (record->length == length)
      eraseFree(record);
   else
      resizeFree(record, start + length, record->length - length);
   memUsed_ += length;
   Heap::getHeapStats()->values[1] += length;
   usedPool_.emplace(start, length);
   hold.release();

   if (reinterpret_cast<uintptr_t>(start) & 15)
      puts("LOH unaligned");
   return start;
}

void LargeObjectHeap::Free(void* pointer)
{
   char* p = static_cast<char*>(pointer);
   Hold hold(lock_.get());
   const auto used = usedPool_.find(p);
   if (used == usedPool_.end()) {
      // An address in the pool that starts no live block is reported and left alone, since passing
      // it to free would corrupt the malloc heap.
      if (inPool(p)) {
         printf("double deletion at %p\n", pointer);
         return;
      }
      // A block of the malloc fallback.
      printf("unexpected address for delete at %p\n", pointer);
      hold.release();
      MTHeap::osFree(pointer);
      return;
   }
   const uint64_t length = used->second;
   usedPool_.erase(used);
   // Interior pages only: the first and the last page may hold parts of the neighbours.
   const uintptr_t address = reinterpret_cast<uintptr_t>(p);
   // A block at 0x10010 of length 0x4000 ends at 0x14010 and gives back 0x11000 to 0x13000. Blocks
   // of up to 8192 bytes give back nothing here.
   decommit(pageDown(address) + kPage, pageDown(address + length) - kPage);
   memUsed_ -= length;
   Heap::getHeapStats()->values[1] -= length;

   if (freePool_.empty()) {
      addFree(p, length);
      return;
   }
   // The block was live, so no free range starts at p; this finds the nearest free range above it.
   const auto above = freePool_.upper_bound(MemAlloc{p, 0});
   if (above == freePool_.begin()) {
      // No free range lies below, so the range above is the one possible merge. Moving its start
      // down to p keeps its place in the address order.
      if (above->start == p + length)
         resizeFree(above, p, above->length + length);
      else
         addFree(p, length);
      return;
   }
   const auto below = std::prev(above);
   if (above == freePool_.end()) {
      const auto record = below->end() == p ? resizeFree(below, below->start, below->length + length) : addFree(p, length);
      // With neither a free range nor a live block above it, the record reaches the end of the
      // pool, so the commit mark can drop to its start and the pages up to the old mark can go.
      if (usedPool_.upper_bound(record->start) == usedPool_.end() && record->start < memCommit_) {
         const uintptr_t oldMark = reinterpret_cast<uintptr_t>(memCommit_);
         memCommit_ = record->start;
         // From the first whole page: the record's first page may hold the end of a live block.
         decommit(pageUp(reinterpret_cast<uintptr_t>(record->start)), pageUp(oldMark));
      }
      return;
   }
   auto record = below->end() == p ? resizeFree(below, below->start, below->length + length) : addFree(p, length);
   // Joins all three when they touch: 0x1000 length 0x100, the block at 0x1100 length 0x40 and
   // 0x1140 length 0x200 become 0x1000 length 0x340.
   if (record->end() == above->start) {
      const bool last = std::next(above) == freePool_.end();
      // Read before the erase, which invalidates above.
      const uint64_t merged = above->length;
      eraseFree(above);
      record = resizeFree(record, record->start, record->length + merged);
      if (last && record->start < memCommit_)
         memCommit_ = record->start;
   }
}

void* LargeObjectHeap::Realloc(void* pointer, uint64_t size)
{
   char* p = static_cast<char*>(pointer);
   // Held for the whole call, while freePoolFindAddress, Alloc and Free take it again on the same
   // thread, so the lock has to be re-entrant.
   Hold hold(lock_.get());
   const auto used = usedPool_.find(p);
   if (used == usedPool_.end()) {
      if (!inPool(p)) {
         hold.release();
         return MTHeap::osRealloc(pointer, size);
      }
      puts("realloc alert!");
      return nullptr;
   }
   const uint64_t length = used->second;
   // A block is not shrunk; it keeps its full length for later growth.
   if (length >= size)
      return pointer;

   // Growing in place needs a free range that starts exactly where the block ends.
   const auto next = freePoolFindAddress(p + length);
   if (next == freePool_.end() || length + next->length < size) {
      void* moved = Alloc(size);
      memcpy(moved, p, length);
      Free(p);
      return moved;
   }
   // Takes the whole neighbour when the sum is below twice the request, so no small remnant is
   // left. For a 112-byte block grown to 150, a neighbour of 64 is taken whole, giving 176; from
   // one of 4096 just 48 are taken, giving 160.
   const uint64_t taken = length + next->length < 2 * size ? next->length : ((size - length) & ~uint64_t(15)) + 16;
   // Committed before any record changes, so on failure the old block is still live and intact.
   if (!commit(p + length, taken))
      return nullptr;
   if (taken == next->length)
      eraseFree(next);
   else
      resizeFree(next, next->start + taken, next->length - taken);
   used->second += taken;
   memUsed_ += taken;
   Heap::getHeapStats()->values[1] += taken;
   if (p + used->second > memCommit_)
      memCommit_ = p + used->second;
   return pointer;
}

bool LargeObjectHeap::Validate(void* pointer)
{
   Hold hold(lock_.get());
   // True for the exact start of a live pool block; an inner address or a fallback block gives
   // false.
   return usedPool_.count(static_cast<char*>(pointer)) != 0;
}

uint64_t LargeObjectHeap::Size(void* pointer)
{
   Hold hold(lock_.get());
   const auto used = usedPool_.find(static_cast<char*>(pointer));
   // The rounded length, which can exceed the size asked for; 0 for anything but the start of a
   // live pool block.
   return used == usedPool_.end() ? 0 : used->second;
}

LargeObjectHeap::FreePool::iterator LargeObjectHeap::freePoolFindAddress(char* address)
{
   Hold hold(lock_.get());
   // The lookup goes by start address, so the key's length is left at 0.
   return freePool_.find(MemAlloc{address, 0});
}

void LargeObjectHeap::coalesceBlocks(FreePool::iterator position)
{
   Hold hold(lock_.get());
   if (position == freePool_.end())
      return;
   // Starts one record early so that position can also merge into its lower neighbour, then runs
   // on to the end of the pool.
   auto current = position == freePool_.begin() ? position : std::prev(position);
   for (auto next = std::next(current); next != freePool_.end(); next = std::next(current)) {
      if (current->end() != next->start) {
         current = next;
         continue;
      }
      const uint64_t merged = next->length;
      eraseFree(next);
      // The current record stays in place after a merge, so the enlarged range is tested against
      // the following one as well.
      current = resizeFree(current, current->start, current->length + merged);
   }
}

void LargeObjectHeap::reportUsage()
{
   Hold hold(lock_.get());
   uint64_t freeBytes = 0;
   uint64_t usedBytes = 0;
   for (const MemAlloc& record : freePool_)
      freeBytes += record.length;
   for (const auto& block : usedPool_)
      usedBytes += block.second;
   const uint64_t poolSize = memLimit_ ? uint64_t(memLimit_ - memBase_) : 0;
   const uint64_t total = freeBytes + usedBytes;
   // Free and live ranges should add up to the pool exactly; a difference means the records have
   // lost or doubled a range.
   if (total != poolSize)
      printf("free+used %lld, total %lld, diff %lld\n", (long long)total, (long long)poolSize, (long long)(poolSize - total));
   // Megabytes are rounded down, and the two figures labelled size are numbers of records, not
   // bytes.
   printf("%lldMb in pool size %lld, %lldMb used size %lld\n", (long long)(freeBytes / kMegabyte), (long long)freePool_.size(),
          (long long)(usedBytes / kMegabyte), (long long)usedPool_.size());
}

bool LargeObjectHeap::debugChecks()
{
   return true;
}

} // namespace Zb
