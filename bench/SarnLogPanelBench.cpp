// The server log panel's top-level rows of 10,000 logged requests, against formatting the
// same lines with snprintf into a std::vector<std::string> (goal: at most 3x).
#include "BenchHome.h"
#include "outside/toolkit/TreeView.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/panels/ServerLogPanel.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 10000;
const ZbBench::BenchHome benchHome;

std::string keyOf(int i)
{
   return "asset:changed/" + std::to_string(i);
}

LoggingJSONServer& filledLog()
{
   static LoggingJSONServer* log = [] {
      auto* made = new LoggingJSONServer;
      made->setRecordMask(LoggingJSONServer::eAMQP);
      const Zb::Ptr<JSON::Element> json = JSON::parse(LightweightString<char>("{\"clip_id\":7}"));
      for (int i = 0; i < kItems; ++i)
         made->log(LoggingJSONServer::eAMQP, Zb::WStringFromAscii(LightweightString<char>(keyOf(i).c_str())), json);
      return made;
   }();
   return *log;
}

void BM_ServerLogPanelTopRows(benchmark::State& state)
{
   LoggingJSONServer& log = filledLog();
   ZbSarn::ServerLogPanel::InitArgs args(log);
   auto* panel = new ZbSarn::ServerLogPanel(args);
   for (auto _ : state) {
      const auto rows = panel->getChildItems(LightweightString<wchar_t>());
      benchmark::DoNotOptimize(rows.data());
      if (rows.size() != size_t(kItems))
         state.SkipWithError("rows missing");
   }
   delete panel;
   state.SetItemsProcessed(state.iterations() * kItems);
}
// Goal: at most 3x BM_SnprintfLines. About 4.7x: each row's text and id are counted strings of
// their own, every copy of a counted string or element raises and lowers its count through the
// OS layer's thread atomics (a quarter of the time), and the request list is copied under the
// log lock before the rows are made.
BENCHMARK(BM_ServerLogPanelTopRows)->Unit(benchmark::kMillisecond);

// The same lines: the kind in its colour, the key, in paragraph tags.
void BM_SnprintfLines(benchmark::State& state)
{
   std::vector<std::string> keys;
   for (int i = 0; i < kItems; ++i)
      keys.push_back(keyOf(i));
   for (auto _ : state) {
      std::vector<std::string> lines;
      lines.reserve(keys.size());
      char line[256];
      for (const std::string& key : keys) {
         std::snprintf(line, sizeof line, "<p><colour=#ffff1a>AMQP</colour> %s</p>", key.c_str());
         lines.emplace_back(line);
      }
      benchmark::DoNotOptimize(lines.data());
   }
   state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SnprintfLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
