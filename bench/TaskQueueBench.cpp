// The utility services' task queue and command map against what a C++ programmer would
// otherwise write: std::async for a one-off background job, and an unordered_map of
// std::function for named commands.
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/MethodTask.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <future>
#include <string>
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

void BM_StdAsyncRoundTrip(benchmark::State& state)
{
   int runs = 0;
   for (auto _ : state)
      std::async(std::launch::async, [&runs] { benchmark::DoNotOptimize(++runs); }).get();
}
BENCHMARK(BM_StdAsyncRoundTrip);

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
