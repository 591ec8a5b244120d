// Allocating and freeing mixed sizes from 1 and 8 threads: the multi-threaded heap against
// glibc's malloc and mimalloc. Allocating, touching and freeing 64 MiB blocks: the
// large-object heap against mmap and munmap.
//
// Nothing in the program allocates from the multi-threaded heap: the program's memory comes
// from malloc, and only the large-object heap borrows the heap's page calls (osAlloc, osFree,
// osRealloc). The BM_MixedSizes figures of ZbMTHeap are a measure of that class alone, not
// of the program; no goal is set for them.
#include "OS/Shared/ZbHeap_LargeObject.h"
#include "OS/Shared/ZbHeap_MultiThreaded.h"

#include <benchmark/benchmark.h>
#include <mimalloc.h>

#include <cstdint>
#include <dlfcn.h>
#include <sys/mman.h>
#include <vector>

namespace {

// Linking mimalloc replaces malloc in the whole program (its __libc_malloc too), so
// glibc's allocator is called through libc's own symbols.
struct GlibcMalloc
{
   using Malloc = void* (*)(size_t);
   using Free = void (*)(void*);

   GlibcMalloc()
   {
      void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
      malloc = reinterpret_cast<Malloc>(dlsym(libc, "malloc"));
      free = reinterpret_cast<Free>(dlsym(libc, "free"));
   }

   Malloc malloc;
   Free free;
};

const GlibcMalloc& glibc()
{
   static const GlibcMalloc functions;
   return functions;
}

iHeap* mtHeap()
{
   static Zb::MTHeap* const heap = new Zb::MTHeap();
   return heap;
}

struct ZbMTHeap
{
   static void* alloc(size_t size) { return mtHeap()->alloc(size); }
   static void free(void* block) { mtHeap()->deAlloc(block); }
};

struct Glibc
{
   static void* alloc(size_t size) { return glibc().malloc(size); }
   static void free(void* block) { glibc().free(block); }
};

struct Mimalloc
{
   static void* alloc(size_t size) { return mi_malloc(size); }
   static void free(void* block) { mi_free(block); }
};

constexpr size_t kLiveBlocks = 1024; // per thread
constexpr size_t kSteps = 1 << 16;   // pre-drawn sizes and slots, in a ring

// Each step releases the block in a random slot of the thread's live set and allocates a
// block of a random size from 16 bytes to kLargest into it, touching its first byte.
template <class Allocator, uint32_t kLargest>
void BM_MixedSizes(benchmark::State& state)
{
   std::vector<uint32_t> sizes(kSteps);
   std::vector<uint32_t> slots(kSteps);
   uint64_t seed = 0x9E3779B97F4A7C15ull * uint64_t(state.thread_index() + 1);
   for (size_t i = 0; i < kSteps; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      sizes[i] = 16 + uint32_t((seed >> 33) % (kLargest - 16 + 1));
      slots[i] = uint32_t((seed >> 13) % kLiveBlocks);
   }
   std::vector<void*> live(kLiveBlocks, nullptr);
   Allocator::free(Allocator::alloc(16)); // set-up outside the measurement

   size_t step = 0;
   for (auto _ : state) {
      const size_t i = step++ & (kSteps - 1);
      void*& slot = live[slots[i]];
      Allocator::free(slot);
      slot = Allocator::alloc(sizes[i]);
      *static_cast<volatile char*>(slot) = 1;
   }
   for (void* block : live)
      Allocator::free(block);
   state.SetItemsProcessed(state.iterations());
}

#define MIXED_SIZES(allocator, largest) \
   BENCHMARK_TEMPLATE(BM_MixedSizes, allocator, largest)->Threads(1)->Threads(8)->UseRealTime()

MIXED_SIZES(ZbMTHeap, 256);
MIXED_SIZES(Glibc, 256);
MIXED_SIZES(Mimalloc, 256);
MIXED_SIZES(ZbMTHeap, 65536);
MIXED_SIZES(Glibc, 65536);
MIXED_SIZES(Mimalloc, 65536);

constexpr size_t kBlock = 64 << 20;
constexpr size_t kPage = 4096;

void touch(char* block)
{
   for (size_t offset = 0; offset < kBlock; offset += kPage)
      block[offset] = 1;
   benchmark::ClobberMemory();
}

void BM_LargeObjectHeap64MiB(benchmark::State& state)
{
   Zb::LargeObjectHeap* heap = Zb::LargeObjectHeap::instance();
   for (auto _ : state) {
      char* block = static_cast<char*>(heap->Alloc(kBlock));
      touch(block);
      heap->Free(block);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LargeObjectHeap64MiB)->UseRealTime();

void BM_Mmap64MiB(benchmark::State& state)
{
   for (auto _ : state) {
      char* block = static_cast<char*>(mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
      touch(block);
      munmap(block, kBlock);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Mmap64MiB)->UseRealTime();

} // namespace
