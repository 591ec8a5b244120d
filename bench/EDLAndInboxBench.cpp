// The EDL inspector loading, colouring and sizing a change list of 100,000 lines, against
// std::getline with a UTF-8 conversion of each line (mbsrtowcs in a UTF-8 locale). Goal: the
// inspector takes at most 2 times the plain read.
// The inspector's memory over a 64 MiB file of short lines: the peak resident memory the load
// adds, per byte of the file (counter "peak_per_file_byte"). Goal: a small multiple.
// An inbox pass over 1,000 message files (listed, read, deleted), against listing the folder
// with std::filesystem and parsing each file with nlohmann-json (and deleting it). Goal: at
// most 2 times the plain pass.
// An inbox pass over 50,000 message files (one pass, its bound raised to take them all),
// against a plain walk of the folder that opens, reads and deletes each file. Goal: at most
// 1.3 times the plain walk.
#include "BenchHome.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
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

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

// A field of /proc/self/status in kB.
long statusKb(const char* field)
{
   std::ifstream status("/proc/self/status");
   std::string line;
   const size_t length = std::strlen(field);
   while (std::getline(status, line))
      if (line.compare(0, length, field) == 0)
         return std::stol(line.substr(length + 1));
   return 0;
}

void BM_InspectorPeakMemory64MiB(benchmark::State& state)
{
   // Short lines: "NNN\n" and empty ones, 64 MiB in all.
   const std::string file = (home.root / "short-lines.edl").string();
   {
      std::string text;
      text.reserve(64u << 20);
      for (int i = 0; text.size() + 8 < (64u << 20); ++i)
         text += i % 4 == 0 ? std::string("\n") : std::to_string(i % 1000) + "\n";
      text.append((64u << 20) - text.size(), 'x');
      std::ofstream(file, std::ios::binary) << text;
   }
   const LightweightString<wchar_t> path = fromUTF8(LightweightString<char>(file.c_str()));
   const Palette palette = UifStd::getColourScheme();
   {
      edlwin warmUp({fromUTF8(LightweightString<char>(changeList().c_str()))}, nullptr, palette);
   }
   double perByte = 0;
   for (auto _ : state) {
      // The peak resident size starts again from the current one.
      std::ofstream("/proc/self/clear_refs") << "5";
      const long before = statusKb("VmRSS:");
      {
         edlwin inspector({path}, nullptr, palette);
         benchmark::DoNotOptimize(inspector.getSize());
         if (inspector.getSize() == 0)
            state.SkipWithError("nothing shown");
      }
      perByte = double(statusKb("VmHWM:") - before) * 1024.0 / double(64u << 20);
   }
   state.counters["peak_per_file_byte"] = perByte;
   fs::remove(file);
}
BENCHMARK(BM_InspectorPeakMemory64MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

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
   void fill(int count = kMessages) const
   {
      fs::create_directories(folder);
      for (int i = 0; i < count; ++i)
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

namespace {

constexpr int kManyMessages = 50000;

void BM_InboxPassOver50000Files(benchmark::State& state)
{
   FileMsgManager* manager = FileMsgManager::instance() ? FileMsgManager::instance() : (inbox(), FileMsgManager::instance());
   // One pass takes them all.
   const Zb::Ptr<iSettings> settings = OS()->shell()->getSettings(iSettings::eGlobal);
   settings->setValue("InboxMessagesPerPass", std::to_string(kManyMessages).c_str(), nullptr);
   for (auto _ : state) {
      state.PauseTiming();
      inbox().fill(kManyMessages);
      state.ResumeTiming();
      benchmark::DoNotOptimize(manager->checkForMessages());
      state.PauseTiming();
      if (!fs::is_empty(inbox().folder))
         state.SkipWithError("files left");
      manager->processMessages();
      delete FileMessageDisplayer::theDisplayer_;
      state.ResumeTiming();
   }
   settings->removeValue("InboxMessagesPerPass", nullptr);
}
// Goal: at most 1.3 times BM_PlainWalkOver50000Files.
BENCHMARK(BM_InboxPassOver50000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainWalkOver50000Files(benchmark::State& state)
{
   inbox();
   std::vector<char> buffer(64 * 1024);
   for (auto _ : state) {
      state.PauseTiming();
      inbox().fill(kManyMessages);
      state.ResumeTiming();
      size_t bytes = 0;
      DIR* dir = opendir(inbox().folder.c_str());
      while (const dirent* entry = readdir(dir)) {
         if (std::strstr(entry->d_name, ".zbmsg") == nullptr)
            continue;
         const std::string path = inbox().folder + "/" + entry->d_name;
         const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
         if (fd < 0)
            continue;
         for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
            bytes += size_t(got);
         ::close(fd);
         ::unlink(path.c_str());
      }
      closedir(dir);
      benchmark::DoNotOptimize(bytes);
   }
}
BENCHMARK(BM_PlainWalkOver50000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
