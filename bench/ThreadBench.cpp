// Thread events and the recursive critical section of the OS layer against the standard
// library's binary semaphore and recursive mutex.
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>

namespace {

// One iteration: wake the partner thread and wait until it answers.
// Goal: at most 1.5 x BM_BinarySemaphorePingPong (median of several runs: a wake-up costs
// what the scheduler gives, and the ratio swings with the machine's load).
void BM_ThreadEventPingPong(benchmark::State& state)
{
   iThreadManager* threads = OS()->threadMgr();
   Zb::Ptr<iThreadEvent> ping = threads->createEvent(false, false, nullptr);
   Zb::Ptr<iThreadEvent> pong = threads->createEvent(false, false, nullptr);
   std::atomic<bool> stop{false};
   std::thread partner([&] {
      for (;;) {
         ping->wait(Zb::kWaitForever);
         if (stop)
            return;
         pong->set();
      }
   });
   for (auto _ : state) {
      ping->set();
      pong->wait(Zb::kWaitForever);
   }
   stop = true;
   ping->set();
   partner.join();
}
BENCHMARK(BM_ThreadEventPingPong)->UseRealTime();

void BM_BinarySemaphorePingPong(benchmark::State& state)
{
   std::binary_semaphore ping(0), pong(0);
   std::atomic<bool> stop{false};
   std::thread partner([&] {
      for (;;) {
         ping.acquire();
         if (stop)
            return;
         pong.release();
      }
   });
   for (auto _ : state) {
      ping.release();
      pong.acquire();
   }
   stop = true;
   ping.release();
   partner.join();
}
BENCHMARK(BM_BinarySemaphorePingPong)->UseRealTime();

void BM_CriticalSectionLockUnlock(benchmark::State& state)
{
   Zb::Ptr<iCriticalSection> cs = OS()->threadMgr()->createCriticalSection(0);
   iCriticalSection* lock = cs.get();
   for (auto _ : state) {
      lock->lock();
      benchmark::ClobberMemory();
      lock->unlock();
   }
}
BENCHMARK(BM_CriticalSectionLockUnlock);

void BM_RecursiveMutexLockUnlock(benchmark::State& state)
{
   std::recursive_mutex mutex;
   for (auto _ : state) {
      mutex.lock();
      benchmark::ClobberMemory();
      mutex.unlock();
   }
}
BENCHMARK(BM_RecursiveMutexLockUnlock);

} // namespace
