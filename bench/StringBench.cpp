// The shared string against the standard strings a C++ programmer would use instead:
// copying (a shared string copies its handle, so its pair shares an immutable standard string
// through std::shared_ptr, with a second thread alive so that the count is atomic as it is in
// the program), appending one character at a time and comparing for equality.
#include "OS/LightweightString.h"
#include "ParkedThread.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr unsigned kLength = 300;
constexpr int kAppends = 1000000;

void BM_LightweightStringWideCopy(benchmark::State& state)
{
   const ZbBench::ParkedThread alive;
   const LightweightString<wchar_t> source(kLength, L'w');
   for (auto _ : state) {
      LightweightString<wchar_t> copy(source);
      benchmark::DoNotOptimize(copy.c_str());
   }
}
BENCHMARK(BM_LightweightStringWideCopy);

void BM_SharedU32StringCopy(benchmark::State& state)
{
   const ZbBench::ParkedThread alive;
   const auto source = std::make_shared<const std::u32string>(kLength, U'w');
   for (auto _ : state) {
      std::shared_ptr<const std::u32string> copy(source);
      benchmark::DoNotOptimize(copy->data());
   }
}
BENCHMARK(BM_SharedU32StringCopy);

void BM_LightweightStringNarrowCopy(benchmark::State& state)
{
   const ZbBench::ParkedThread alive;
   const LightweightString<char> source(kLength, 'n');
   for (auto _ : state) {
      LightweightString<char> copy(source);
      benchmark::DoNotOptimize(copy.c_str());
   }
}
BENCHMARK(BM_LightweightStringNarrowCopy);

void BM_SharedStdStringCopy(benchmark::State& state)
{
   const ZbBench::ParkedThread alive;
   const auto source = std::make_shared<const std::string>(kLength, 'n');
   for (auto _ : state) {
      std::shared_ptr<const std::string> copy(source);
      benchmark::DoNotOptimize(copy->data());
   }
}
BENCHMARK(BM_SharedStdStringCopy);

void BM_LightweightStringPushBack(benchmark::State& state)
{
   for (auto _ : state) {
      LightweightString<char> s;
      for (int i = 0; i < kAppends; ++i)
         s.push_back('a');
      benchmark::DoNotOptimize(s.c_str());
   }
   state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_LightweightStringPushBack)->Unit(benchmark::kMillisecond);

void BM_StdStringPushBack(benchmark::State& state)
{
   for (auto _ : state) {
      std::string s;
      for (int i = 0; i < kAppends; ++i)
         s.push_back('a');
      benchmark::DoNotOptimize(s.data());
   }
   state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_StdStringPushBack)->Unit(benchmark::kMillisecond);

void BM_LightweightStringEqual(benchmark::State& state)
{
   const LightweightString<char> a(kLength, 'e');
   const LightweightString<char> b(kLength, 'e');
   for (auto _ : state) {
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      benchmark::DoNotOptimize(a == b);
   }
}
BENCHMARK(BM_LightweightStringEqual);

void BM_StdStringEqual(benchmark::State& state)
{
   const std::string a(kLength, 'e');
   const std::string b(kLength, 'e');
   for (auto _ : state) {
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      benchmark::DoNotOptimize(a == b);
   }
}
BENCHMARK(BM_StdStringEqual);

} // namespace
