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
// Goal: at most 3x BM_SnprintfLines; about 2.8x (it was 4.7x). What the rows need is copied
// under the log lock into plain characters, so no counted text is copied; what stays is each
// row's text and id as counted strings of their own (an allocation each, and a count lowered
// through the OS layer's thread atomics when the rows go) and the id stamp's decimal text.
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
