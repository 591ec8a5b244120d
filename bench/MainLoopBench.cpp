// One quiet turn of the editor's timed jobs (no period has run out: only a few integer
// comparisons and the transport and mouse queries), against what a C++ programmer would
// otherwise write: a steady_clock reading per turn and a small table of std::function
// jobs, each with its own deadline.

#include "outside/toolkit/Event.h"
#include "outside/utility/SystemUtils.h"
#include "uif/shell/MainEventHandler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

void BM_TimedOperationsQuietTurn(benchmark::State& state)
{
   // The clock read each turn, as the main loop reads it.
   const auto now = [] { return static_cast<uint32_t>(static_cast<int64_t>(msecsNow())); };
   TimedOperations ops;
   ops.run(nullptr, now());
   for (auto _ : state)
      benchmark::DoNotOptimize(ops.run(nullptr, now()));
}
BENCHMARK(BM_TimedOperationsQuietTurn);

void BM_ChronoJobTableQuietTurn(benchmark::State& state)
{
   using Clock = std::chrono::steady_clock;
   struct Job
   {
      Clock::duration period;
      Clock::time_point due;
      std::function<void()> run;
   };
   int ran = 0;
   const Clock::time_point start = Clock::now();
   std::vector<Job> jobs = {{std::chrono::minutes(5), start + std::chrono::minutes(5), [&ran] { ++ran; }},
                            {std::chrono::seconds(3), start + std::chrono::seconds(3), [&ran] { ++ran; }},
                            {std::chrono::seconds(5), start + std::chrono::seconds(5), [&ran] { ++ran; }}};
   for (auto _ : state) {
      const Clock::time_point now = Clock::now();
      for (Job& job : jobs) {
         if (now >= job.due) {
            job.run();
            job.due = now + job.period;
         }
      }
      benchmark::DoNotOptimize(ran);
   }
}
BENCHMARK(BM_ChronoJobTableQuietTurn);

} // namespace

BENCHMARK_MAIN();
