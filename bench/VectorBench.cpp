// Appending a million ints: Vector<int> against std::vector<int>. Both allocate from the
// same heap (this program's allocation operators), so the difference is the container.
#include "Zb/Vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int itemCount = 1000000;

void BM_ZbVectorPushBack(benchmark::State& state)
{
   for (auto _ : state) {
      Vector<int> v;
      for (int i = 0; i < itemCount; ++i)
         v.push_back(i);
      benchmark::DoNotOptimize(v.begin());
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_ZbVectorPushBack)->Unit(benchmark::kMillisecond);

void BM_StdVectorPushBack(benchmark::State& state)
{
   for (auto _ : state) {
      std::vector<int> v;
      for (int i = 0; i < itemCount; ++i)
         v.push_back(i);
      benchmark::DoNotOptimize(v.data());
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_StdVectorPushBack)->Unit(benchmark::kMillisecond);

} // namespace
