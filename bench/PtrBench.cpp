// Copying and releasing a counted handle: Zb::Ptr against std::shared_ptr, with a second
// thread alive as in the program. libstdc++'s shared_ptr counts without atomic operations
// while a process has only one thread, which no run of the program does; the parked thread
// keeps the baseline honest. Goal: Zb::Ptr at most 1.1x std::shared_ptr.
#include "OS/Ptr.h"
#include "OS/iObject.h"
#include "ParkedThread.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const ZbBench::ParkedThread parked; // alive until the benchmarks end

struct Payload : iObject
{
   int value = 1;
};

struct PlainPayload
{
   int value = 1;
};

void BM_ZbPtrCopyRelease(benchmark::State& state)
{
   Zb::Ptr<Payload> source(new Payload);
   for (auto _ : state) {
      Zb::Ptr<Payload> copy(source);
      benchmark::DoNotOptimize(copy.get());
   }
}
BENCHMARK(BM_ZbPtrCopyRelease);

void BM_SharedPtrCopyRelease(benchmark::State& state)
{
   auto source = std::make_shared<PlainPayload>();
   for (auto _ : state) {
      std::shared_ptr<PlainPayload> copy(source);
      benchmark::DoNotOptimize(copy.get());
   }
}
BENCHMARK(BM_SharedPtrCopyRelease);

} // namespace
