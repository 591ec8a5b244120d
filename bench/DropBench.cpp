// Files dropped from the desktop: how long the drop holds the user-interface thread (the
// handler's call), for 100,001 paths at once and for one folder of 300,000 files, against
// splitting the same drop text alone, which any drop handler does; and what twenty drops of
// 30,000 files, all given while the first is read, leave as rows and memory.
// Goal: each drop's call under 2 x the split of its text and under 100 ms; twenty drops of
// 30,000 leave at most "ImportDropFileLimit" (100,000) rows.

#include "BenchHome.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "panels/BatchImportPanel.h"
#include "panels/WindowsFileImportHandler.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

ZbBench::BenchHome benchHome;

// A project open (a drop in the lobby does nothing), imports queued but not run.
void openProject()
{
   static const bool done = [] {
      const fs::path space = benchHome.root / "space";
      fs::create_directories(space);
      ProjectSpacesManager::setCurrentProjectSpace(fromUTF8(LightweightString<char>((space.string() + "/").c_str())));
      Zb::ProjectSummary summary;
      summary.name_ = L"Drops";
      EditManager::createProject(summary, {});
      EditManager::setCurrentProject(summary.cookie_, 0);
      UIBackgroundTasksQueue::instance()->setManualRun(true);
      Glib::runPendingCalls();
      return true;
   }();
   (void)done;
}

std::string paths(int count, const std::string& ending)
{
   std::string text;
   for (int i = 0; i < count; ++i)
      text += (benchHome.root / "media" / ("take" + std::to_string(i) + ending)).string() + "|";
   return text;
}

std::string littleEndian(uint32_t value, int bytes)
{
   std::string out;
   for (int i = 0; i < bytes; ++i)
      out.push_back(char((value >> (8 * i)) & 0xFF));
   return out;
}

// A folder of files, made once: small sound files, or files that only end as video.
std::string folderOf(int count, const std::string& ending)
{
   const fs::path folder = benchHome.root / ("folder" + std::to_string(count) + ending);
   if (!fs::exists(folder)) {
      fs::create_directories(folder);
      const std::string data(200, '\0');
      const std::string sound = "RIFF" + littleEndian(36 + uint32_t(data.size()), 4) + "WAVEfmt " + littleEndian(16, 4) +
                                littleEndian(1, 2) + littleEndian(1, 2) + littleEndian(8000, 4) + littleEndian(16000, 4) +
                                littleEndian(2, 2) + littleEndian(16, 2) + "data" + littleEndian(uint32_t(data.size()), 4) + data;
      for (int i = 0; i < count; ++i)
         std::ofstream(folder / ("take" + std::to_string(i) + ending), std::ios::binary) << (ending == ".wav" ? sound : "x");
   }
   return folder.string();
}

// Everything the drops left to other threads and later turns done, their imports dropped.
void finish(WindowsFileImportHandler& handler)
{
   const auto reading = [&] {
      if (handler.isReading())
         return true;
      for (const BatchImportPanel* panel : BatchImportPanel::instances())
         if (panel->isReading())
            return true;
      return false;
   };
   while (reading()) {
      Glib::runPendingCalls();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
   }
   UIBackgroundTasksQueue::instance()->clear();
}

void timeDrop(benchmark::State& state, const std::string& text)
{
   openProject();
   WindowsFileImportHandler handler;
   for (auto _ : state) {
      Event event(eFileDropEvent);
      event.message_ = text.c_str();
      benchmark::DoNotOptimize(handler.handleEvent(event));
      state.PauseTiming();
      finish(handler);
      state.ResumeTiming();
   }
}

void BM_DropOfPathsOnUIThread(benchmark::State& state)
{
   timeDrop(state, paths(100001, ".mov"));
}
BENCHMARK(BM_DropOfPathsOnUIThread)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SplitDropOfPaths(benchmark::State& state)
{
   const std::string text = paths(100001, ".mov");
   for (auto _ : state)
      benchmark::DoNotOptimize(WindowsFileImportHandler::splitDropText(LightweightString<char>(text.c_str())).size());
}
BENCHMARK(BM_SplitDropOfPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DropOfAFolderOnUIThread(benchmark::State& state)
{
   timeDrop(state, folderOf(300000, ".mov"));
}
BENCHMARK(BM_DropOfAFolderOnUIThread)->Unit(benchmark::kMillisecond)->Iterations(3);

long maxResidentKiB()
{
   rusage usage{};
   getrusage(RUSAGE_SELF, &usage);
   return usage.ru_maxrss;
}

// Twenty drops of 30,000 sound files (the batch panel's) given before the first is read.
void BM_TwentyDropsWhileOneIsRead(benchmark::State& state)
{
   openProject();
   const std::string folder = folderOf(30000, ".wav");
   std::string text;
   for (int i = 0; i < 30000; ++i)
      text += folder + "/take" + std::to_string(i) + ".wav|";
   const long before = maxResidentKiB();
   double onUIThread = 0;
   size_t rows = 0;
   for (auto _ : state) {
      WindowsFileImportHandler handler;
      const auto start = std::chrono::steady_clock::now();
      for (int drop = 0; drop < 20; ++drop) {
         Event event(eFileDropEvent);
         event.message_ = text.c_str();
         handler.handleEvent(event);
      }
      onUIThread = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      finish(handler);
      for (BatchImportPanel* panel : BatchImportPanel::instances())
         rows += panel->getSize();
      deleteAllGlobs(false, nullptr);
      Glib::runPendingCalls();
   }
   state.counters["rows"] = double(rows);
   state.counters["ui_ms"] = onUIThread;
   state.counters["peak_MiB_added"] = double(maxResidentKiB() - before) / 1024.0;
}
BENCHMARK(BM_TwentyDropsWhileOneIsRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
