// Copying and releasing a counted handle: Zb::Ptr against std::shared_ptr, with a second
// thread alive as in the program. libstdc++'s shared_ptr counts without atomic operations
// while a process has only one thread, which no run of the program does; the parked thread
// keeps the baseline honest. Goal: Zb::Ptr at most 1.1x std::shared_ptr.
#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A thread that waits, doing nothing, until the benchmarks end.
class ParkedThread
{
public:
   ParkedThread()
      : thread_([this] {
           std::unique_lock<std::mutex> lock(mutex_);
           wake_.wait(lock, [this] { return done_; });
        })
   {
   }
   ~ParkedThread()
   {
      {
         const std::lock_guard<std::mutex> lock(mutex_);
         done_ = true;
      }
      wake_.notify_one();
      thread_.join();
   }

private:
   std::mutex mutex_;
   std::condition_variable wake_;
   bool done_ = false;
   std::thread thread_;
} parked;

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
