// The toolkit's event queue, interception stack and user-interface calls against what a C++
// programmer would otherwise write: a mutex-guarded std::deque and a vector of std::function.

#include "outside/toolkit/Event.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UIThreadCallback.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace {

void BM_ToolkitEventQueueRoundTrip(benchmark::State& state)
{
   Event e(eKeyPress);
   for (auto _ : state) {
      event_send(e, false);
      Event* got = event_receive();
      benchmark::DoNotOptimize(got);
      event_free(got);
   }
}
BENCHMARK(BM_ToolkitEventQueueRoundTrip);

void BM_StdDequeEventRoundTrip(benchmark::State& state)
{
   std::mutex lock;
   std::deque<Event> queue;
   Event e(eKeyPress);
   for (auto _ : state) {
      {
         std::lock_guard<std::mutex> hold(lock);
         queue.push_back(e);
      }
      Event* got = nullptr;
      {
         std::lock_guard<std::mutex> hold(lock);
         got = new Event(queue.front());
         queue.pop_front();
      }
      benchmark::DoNotOptimize(got);
      delete got;
   }
}
BENCHMARK(BM_StdDequeEventRoundTrip);

class PassFilter : public FilterStackable<Event>
{
public:
   int fsFilterThis(Event& event, void*) override { return int(event.type_ == 0xFFFF); }
};

// Goal: at most 1.3 x BM_StdFunctionFiltersOfFour, or what costs the rest. What costs it: a
// filter may push or remove filters while it answers, so the stack walks a copy of its entries
// taken under its lock, where the plain version calls the functions in place.
void BM_ToolkitFilterStackOfFour(benchmark::State& state)
{
   FilterStack<Event> stack;
   PassFilter filters[4];
   for (PassFilter& f : filters)
      stack.push(&f, nullptr);
   Event e(eKeyPress);
   for (auto _ : state)
      benchmark::DoNotOptimize(stack.filterThis(e));
}
BENCHMARK(BM_ToolkitFilterStackOfFour);

void BM_StdFunctionFiltersOfFour(benchmark::State& state)
{
   std::recursive_mutex lock;
   std::vector<std::function<int(Event&)>> filters(4, [](Event& event) { return int(event.type_ == 0xFFFF); });
   Event e(eKeyPress);
   for (auto _ : state) {
      std::lock_guard<std::recursive_mutex> hold(lock);
      int r = 0;
      for (auto& f : filters)
         if ((r = f(e)) != 0)
            break;
      benchmark::DoNotOptimize(r);
   }
}
BENCHMARK(BM_StdFunctionFiltersOfFour);

class Nothing : public iExecutableAction
{
public:
   void execute() override { benchmark::ClobberMemory(); }
};

void BM_ToolkitMainThreadCall(benchmark::State& state)
{
   Zb::Ptr<iExecutableAction> action(new Nothing);
   for (auto _ : state) {
      executeInMainThread(action);
      Glib::runPendingCalls();
   }
}
BENCHMARK(BM_ToolkitMainThreadCall);

void BM_StdFunctionQueueCall(benchmark::State& state)
{
   std::mutex lock;
   std::deque<std::function<void()>> calls;
   for (auto _ : state) {
      {
         std::lock_guard<std::mutex> hold(lock);
         calls.push_back([] { benchmark::ClobberMemory(); });
      }
      std::deque<std::function<void()>> batch;
      {
         std::lock_guard<std::mutex> hold(lock);
         batch.swap(calls);
      }
      for (auto& c : batch)
         c();
   }
}
BENCHMARK(BM_StdFunctionQueueCall);

} // namespace
