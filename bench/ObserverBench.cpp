// The task observer's progress scan over 1,000 queued tasks (one time event in eight
// scans), against the plain loop a programmer would write over the same queue: the least
// progress of the tasks, read through the same interface.
#include "outside/toolkit/Event.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "project/card/BackgroundTasksObserver.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

class IdleTask : public BackgroundTaskBase
{
public:
   explicit IdleTask(float progress) : BackgroundTaskBase(1, eNormal) { getLog()->updateProgress(progress, {}); }
   LightweightString<char> getID() const override { return "IdleTask"; }
   LightweightString<wchar_t> getDescription() const override { return L"idle"; }
   bool isAbortable() const override { return true; }

protected:
   int run() override { return 1; }
};

constexpr int kTasks = 1000;

void fill(BackgroundTaskQueueBase& queue)
{
   queue.setManualRun(true);
   for (int i = 0; i < kTasks; ++i)
      queue.queue(Zb::Ptr<iBackgroundTask>(new IdleTask(0.1f + 0.8f * float(i) / kTasks)), false);
}

void BM_ObserverScanOf1000Tasks(benchmark::State& state)
{
   BackgroundTaskQueueBase queue(L"Bench Tasks", iBackgroundTaskQueue::eUserQueue);
   fill(queue);
   Zb::Ptr<BackgroundTasksObserver> observer(new BackgroundTasksObserver);
   Event tick(eTimeTick);
   // Seven events that do not scan, then the eighth that does.
   for (int i = 0; i < 7; ++i)
      observer->handleEvent(tick);
   for (auto _ : state) {
      for (int i = 0; i < 8; ++i)
         observer->handleEvent(tick);
   }
   observer->shutdown(Shutdown::eNormalExit);
   queue.clear();
}
BENCHMARK(BM_ObserverScanOf1000Tasks)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopOver1000Tasks(benchmark::State& state)
{
   BackgroundTaskQueueBase queue(L"Bench Tasks", iBackgroundTaskQueue::eUserQueue);
   fill(queue);
   for (auto _ : state) {
      float least = 1;
      for (const Zb::Ptr<iBackgroundTask>& task : queue.getQueuedTasks())
         least = std::min(least, task->getProgress());
      benchmark::DoNotOptimize(least);
   }
   queue.clear();
}
BENCHMARK(BM_PlainLoopOver1000Tasks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
