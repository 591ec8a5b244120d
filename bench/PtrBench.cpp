// Copying and releasing a counted handle: Zb::Ptr against std::shared_ptr.
#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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
