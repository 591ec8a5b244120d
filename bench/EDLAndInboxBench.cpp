// The EDL inspector loading, colouring and sizing a change list of 100,000 lines, against
// std::getline with a UTF-8 conversion of each line (mbsrtowcs in a UTF-8 locale). Goal: the
// inspector takes at most 2 times the plain read.
// An inbox pass over 1,000 message files (listed, read, deleted), against listing the folder
// with std::filesystem and parsing each file with nlohmann-json (and deleting it). Goal: at
// most 2 times the plain pass.
#include "BenchHome.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/FileMessage.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "panels/FileMsgManager.h"
#include "panels/netmsg.h"
#include "uif/shell/edlwin.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

ZbBench::BenchHome home;

constexpr int kLines = 100000;
constexpr int kMessages = 1000;

const std::string& changeList()
{
   static const std::string path = [] {
      const std::string file = (home.root / "change.txt").string();
      std::ofstream out(file);
      out << "COMMENT: CHANGE LIST\n";
      for (int i = 1; i < kLines; ++i) {
         if (i % 50 == 0)
            out << "COMMENT: WARNING reel " << i << " runs short\n";
         else
            out << i << " INSERT 001  AX V C 01:00:" << (i % 60) << ":00 01:00:" << (i % 60) << ":12 é\n";
      }
      return file;
   }();
   return path;
}

void BM_InspectorLoad(benchmark::State& state)
{
   const LightweightString<wchar_t> path = fromUTF8(LightweightString<char>(changeList().c_str()));
   const Palette palette = UifStd::getColourScheme();
   // The first inspector of the process also loads its font and the toolkit's root window:
   // made once outside the timing, so that one-time cost does not stand for every load.
   {
      edlwin warmUp({path}, nullptr, palette);
   }
   for (auto _ : state) {
      edlwin inspector({path}, nullptr, palette);
      for (unsigned row = 0; row < inspector.getSize(); ++row) {
         TableCellColours colours;
         inspector.getFieldColours(XY<int>(0, int(row)), colours);
         benchmark::DoNotOptimize(colours);
      }
      benchmark::DoNotOptimize(inspector.getColumnDefinitions());
   }
}
BENCHMARK(BM_InspectorLoad)->Unit(benchmark::kMillisecond);

void BM_GetlineAndConvert(benchmark::State& state)
{
   std::setlocale(LC_CTYPE, "C.UTF-8");
   for (auto _ : state) {
      std::ifstream in(changeList());
      std::string line;
      std::vector<std::wstring> lines;
      while (std::getline(in, line)) {
         std::wstring wide(line.size(), L'\0');
         std::mbstate_t mb{};
         const char* source = line.c_str();
         const size_t n = std::mbsrtowcs(wide.data(), &source, wide.size(), &mb);
         wide.resize(n == size_t(-1) ? 0 : n);
         lines.push_back(std::move(wide));
      }
      benchmark::DoNotOptimize(lines);
   }
}
BENCHMARK(BM_GetlineAndConvert)->Unit(benchmark::kMillisecond);

// The message folder of a current project, filled with kMessages files before each pass.
struct InboxProject
{
   std::string folder;
   InboxProject()
   {
      const fs::path space = home.root / "space";
      fs::create_directories(space);
      ProjectSpacesManager::setCurrentProjectSpace(fromUTF8(LightweightString<char>((space.string() + "/").c_str())));
      FileMsgManager::start();
      Zb::ProjectSummary summary;
      summary.name_ = L"Inbox";
      EditManager::createProject(summary, {});
      EditManager::setCurrentProject(summary.cookie_, 0);
      Glib::runPendingCalls();
      folder = toUTF8(FileMsgManager::instance()->getFolder()).c_str();
   }
   void fill() const
   {
      fs::create_directories(folder);
      for (int i = 0; i < kMessages; ++i)
         std::ofstream(folder + "/m" + std::to_string(i) + ".zbmsg")
            << R"({"kind": 2, "narrow": "n", "text": "Reel )" << i << R"( was conformed\nby the night shift", "items": ["D000)"
            << (1000 + i) << R"(", "A0001234"]})";
   }
};

const InboxProject& inbox()
{
   static const InboxProject project;
   return project;
}

void BM_InboxPass(benchmark::State& state)
{
   FileMsgManager* manager = FileMsgManager::instance() ? FileMsgManager::instance() : (inbox(), FileMsgManager::instance());
   for (auto _ : state) {
      state.PauseTiming();
      inbox().fill();
      state.ResumeTiming();
      benchmark::DoNotOptimize(manager->checkForMessages());
      state.PauseTiming();
      // What the window does with the messages is not the pass.
      manager->processMessages();
      delete FileMessageDisplayer::theDisplayer_;
      state.ResumeTiming();
   }
}
BENCHMARK(BM_InboxPass)->Unit(benchmark::kMillisecond);

void BM_FilesystemAndJSON(benchmark::State& state)
{
   inbox();
   for (auto _ : state) {
      state.PauseTiming();
      inbox().fill();
      state.ResumeTiming();
      std::vector<nlohmann::json> messages;
      for (const fs::directory_entry& entry : fs::directory_iterator(inbox().folder)) {
         if (entry.path().extension() != ".zbmsg")
            continue;
         std::ifstream in(entry.path(), std::ios::binary);
         messages.push_back(nlohmann::json::parse(in, nullptr, false));
         fs::remove(entry.path());
      }
      benchmark::DoNotOptimize(messages);
   }
}
BENCHMARK(BM_FilesystemAndJSON)->Unit(benchmark::kMillisecond);

} // namespace
