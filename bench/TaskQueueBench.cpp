// The utility services' task queue and command map against what a C++ programmer would
// otherwise write: one worker thread taking std::function jobs from a deque under a mutex and
// a condition variable, and an unordered_map of std::function for named commands.
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/MethodTask.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace {

struct Job
{
   int work(const NotifyMsg&, Zb::Ptr<iTaskLog>&)
   {
      benchmark::DoNotOptimize(++runs);
      return 1;
   }
   int runs = 0;
};

void BM_BackgroundTaskQueueRoundTrip(benchmark::State& state)
{
   Zb::Ptr<BackgroundTaskQueueBase> queue(new BackgroundTaskQueueBase(L"Bench Tasks"));
   Job job;
   for (auto _ : state) {
      Zb::Ptr<MethodTask<Job>> task(new MethodTask<Job>(&job, &Job::work, L"", NotifyMsg()));
      queue->queue(task, false);
      task->waitForCompletion();
   }
}
BENCHMARK(BM_BackgroundTaskQueueRoundTrip);

// A one-thread job queue as a C++ programmer writes it, the caller waiting on a promise.
class OneThreadQueue
{
public:
   OneThreadQueue() : worker_([this] { serve(); }) {}
   ~OneThreadQueue()
   {
      {
         std::lock_guard<std::mutex> hold(lock_);
         stopping_ = true;
      }
      wake_.notify_one();
      worker_.join();
   }

   void queue(std::function<void()> job)
   {
      {
         std::lock_guard<std::mutex> hold(lock_);
         jobs_.push_back(std::move(job));
      }
      wake_.notify_one();
   }

private:
   void serve()
   {
      std::unique_lock<std::mutex> hold(lock_);
      for (;;) {
         wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
         if (jobs_.empty())
            return;
         std::function<void()> job = std::move(jobs_.front());
         jobs_.pop_front();
         hold.unlock();
         job();
         hold.lock();
      }
   }

   std::mutex lock_;
   std::condition_variable wake_;
   std::deque<std::function<void()>> jobs_;
   bool stopping_ = false;
   std::thread worker_;
};

void BM_ConditionVariableQueueRoundTrip(benchmark::State& state)
{
   OneThreadQueue queue;
   int runs = 0;
   for (auto _ : state) {
      std::promise<void> done;
      queue.queue([&runs, &done] {
         benchmark::DoNotOptimize(++runs);
         done.set_value();
      });
      done.get_future().wait();
   }
}
// The pair of BM_BackgroundTaskQueueRoundTrip.
BENCHMARK(BM_ConditionVariableQueueRoundTrip);

int calls = 0;
void command(const Cmd::Context& context) { calls += int(context.data_); }

const char* const names[] = {"Play", "Stop", "ExitApp", "Insert", "Replace", "NudgeLeft", "NudgeRight", "MarkIn"};

// Goal: at most 1.3 x BM_UnorderedMapFunctionCallByName. About 0.7x (it was 1.6x): a thread
// calls the functions it called before from a cache of its own, without the map's lock, until
// the next registration.
void BM_CommandMapCallByName(benchmark::State& state)
{
   CommandMap* map = CommandMap::instance();
   for (int i = 0; i < 300; ++i)
      map->registerCommand(CommandMapRec(("Command" + std::to_string(i)).c_str(), Cmd::Function(command, 1)));
   for (const char* name : names)
      map->registerCommand(CommandMapRec(name, Cmd::Function(command, 1)));
   const LightweightString<char> name("NudgeRight");
   for (auto _ : state)
      benchmark::DoNotOptimize(map->callCommand(name, Cmd::Context()));
}
BENCHMARK(BM_CommandMapCallByName);

void BM_UnorderedMapFunctionCallByName(benchmark::State& state)
{
   std::unordered_map<std::string, std::function<void()>> map;
   for (int i = 0; i < 300; ++i)
      map.emplace("Command" + std::to_string(i), [] { command(Cmd::Context(Cmd::eSingleCall, nullptr, 1)); });
   for (const char* name : names)
      map.emplace(name, [] { command(Cmd::Context(Cmd::eSingleCall, nullptr, 1)); });
   const LightweightString<char> name("NudgeRight");
   for (auto _ : state) {
      const auto it = map.find(std::string(name.c_str()));
      if (it != map.end())
         it->second();
      benchmark::DoNotOptimize(calls);
   }
}
BENCHMARK(BM_UnorderedMapFunctionCallByName);

} // namespace
