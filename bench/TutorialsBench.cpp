// Tutorial files and playback, each against what a programmer would otherwise write: reading a
// 1,000-phase tutorial against parsing the same text with nlohmann::json, saving it whole
// against writing the text with std::ofstream, and one playback tick over 1,000 phases that
// changes no widget against a plain loop summing the same phase durations.
#include "BenchHome.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/FileData.h"
#include "outside/utility/StringConversion.h"
#include "project/guide/TutorialViewerPanel.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

ZbBench::BenchHome home;

constexpr int kPhases = 1000;

Zb::Ptr<Tutorial> bigTutorial()
{
   Zb::Ptr<Tutorial> t(new Tutorial(L"1", L"Long lesson"));
   t->category_ = L"Bench";
   for (int i = 0; i < kPhases; ++i) {
      Zb::Ptr<Tutorial::Phase> p(new Tutorial::Phase);
      p->duration = 0.25f;
      p->message.text = L"Press the button to move on to the next step";
      p->pointer.target = L"FixedViewer:Play";
      p->action.name = i % 3 == 0 ? "LeftClick" : "";
      t->addPhase(p);
   }
   t->components_.push_back({"Step label", XY<double>(0.1, 0.1), XY<double>(0.1, 0.1), XY<double>(0.2, 0.1)});
   return t;
}

const std::string& bigText()
{
   static const std::string text = TutorialsManager::toText(*bigTutorial());
   return text;
}

// Goal: at most 1.5 times BM_ParseTutorialTextWithJson.
void BM_ReadTutorialFile(benchmark::State& state)
{
   const std::string& text = bigText();
   for (auto _ : state)
      benchmark::DoNotOptimize(TutorialsManager::fromText(text.data(), text.size(), L"1", L"bench"));
}
BENCHMARK(BM_ReadTutorialFile);

void BM_ParseTutorialTextWithJson(benchmark::State& state)
{
   const std::string& text = bigText();
   for (auto _ : state)
      benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_ParseTutorialTextWithJson);

// Goal: under 50 ms; the ratio to BM_WriteTutorialTextWithOfstream is reported.
void BM_SaveTutorialFile(benchmark::State& state)
{
   const std::string& text = bigText();
   const LightweightString<wchar_t> path = fromUTF8(LightweightString<char>((home.root / "saved.json").c_str()));
   for (auto _ : state)
      benchmark::DoNotOptimize(saveFile(path, text.data(), unsigned(text.size())));
}
BENCHMARK(BM_SaveTutorialFile)->Unit(benchmark::kMillisecond);

void BM_WriteTutorialTextWithOfstream(benchmark::State& state)
{
   const std::string& text = bigText();
   const std::filesystem::path path = home.root / "written.json";
   for (auto _ : state) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(text.data(), std::streamsize(text.size()));
   }
}
BENCHMARK(BM_WriteTutorialTextWithOfstream)->Unit(benchmark::kMillisecond);

// Goal: under 200 µs; the ratio to BM_SumPhaseDurations is reported.
void BM_PlaybackTick(benchmark::State& state)
{
   TutorialViewerPanel::InitArgs args(bigTutorial());
   TutorialViewerPanel viewer(args);
   viewer.startPlayback(0.0);
   // Within one phase: every tick finds the same phase and moves nothing.
   double now = 0.0;
   for (auto _ : state) {
      viewer.handleTimerEvent(now);
      now += 1e-6;
   }
   viewer.stopPlayback();
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMicrosecond);

void BM_SumPhaseDurations(benchmark::State& state)
{
   const Zb::Ptr<Tutorial> t = bigTutorial();
   for (auto _ : state) {
      float total = 0;
      for (const auto& p : t->phases_)
         total += p->duration;
      benchmark::DoNotOptimize(total);
   }
}
BENCHMARK(BM_SumPhaseDurations)->Unit(benchmark::kMicrosecond);

} // namespace
