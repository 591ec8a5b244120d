// Allocating and freeing 64 bytes: the facade's heap against malloc and free.
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_OsHeapAllocFree64(benchmark::State& state)
{
   iHeap* heap = OS()->heap();
   for (auto _ : state) {
      void* block = heap->alloc(64);
      benchmark::DoNotOptimize(block);
      heap->deAlloc(block);
   }
}
BENCHMARK(BM_OsHeapAllocFree64);

void BM_MallocFree64(benchmark::State& state)
{
   for (auto _ : state) {
      void* block = std::malloc(64);
      benchmark::DoNotOptimize(block);
      std::free(block);
   }
}
BENCHMARK(BM_MallocFree64);

} // namespace
