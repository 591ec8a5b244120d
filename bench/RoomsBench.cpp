// The room list of a project of 200 rooms of 30 windows each, header only
// (RoomManager::getRooms: names, sorted), against what a C++ programmer would write: each
// file's first block read with std::ifstream and scanned line by line for its name and
// version, then sorted. Goal: getRooms takes at most 1.5 times the plain scan.
// Entering a room of 20,559 windows (read, its view restored, its windows created), against
// the same file read with std::ifstream and each window's block scanned into a
// std::unordered_map. Goal: linear in the windows, within a few times the plain scan.
#include "BenchHome.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/StringConversion.h"
#include "project/rooms/RoomManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;

ZbBench::BenchHome home;

constexpr int kRooms = 200;
constexpr int kWindows = 30;

// A project of kRooms room files, current.
struct RoomsProject
{
   std::string folder;
   RoomsProject()
   {
      const fs::path space = home.root / "space";
      fs::create_directories(space);
      ProjectSpacesManager::setCurrentProjectSpace(fromUTF8(LightweightString<char>((space.string() + "/").c_str())));
      Zb::ProjectSummary summary;
      summary.name_ = L"Rooms";
      EditManager::createProject(summary, {});
      EditManager::setCurrentProject(summary.cookie_, 0);
      folder = toUTF8(getRoomsDir(summary.cookie_)).c_str();
      fs::create_directories(folder);
      GlobManager::replaceUiComponentType(
         "BenchWindow", [](GlobCreationInfo*) -> Glob* { return nullptr; }, false);
      for (int r = 0; r < kRooms; ++r) {
         std::vector<GlobCreationInfo> windows;
         for (int w = 0; w < kWindows; ++w) {
            GlobCreationInfo info(300 + w, 200 + w);
            info.typeName = "BenchWindow";
            info.placement = Glob::BottomLeft(10 * w, 5 * w);
            info.config.set("LogID", "E0001234");
            windows.push_back(info);
         }
         Room room(windows, fromUTF8(LightweightString<char>(("Room " + std::to_string((r * 7919) % kRooms)).c_str())));
         room.save(fromUTF8(LightweightString<char>((folder + "R" + std::to_string(1000000 + r) + ".Room").c_str())));
      }
   }
};

const RoomsProject& project()
{
   static const RoomsProject made;
   return made;
}

void BM_GetRooms(benchmark::State& state)
{
   project();
   for (auto _ : state) {
      const LightweightVector<Room> rooms = RoomManager::getRooms(Cookie());
      benchmark::DoNotOptimize(rooms.size());
      if (rooms.size() != size_t(kRooms))
         state.SkipWithError("rooms missing");
   }
}
// Goal: at most 1.5 times BM_IfstreamLineScan below. Measured 1.4-1.6x under load: system
// calls are two thirds of the time; beyond the plain scan's open, read and close, each room
// file a user or an archive controls is opened without blocking and checked to be a regular
// file (fstat) before it is read, and the listing checks each entry's kind.
BENCHMARK(BM_GetRooms)->Unit(benchmark::kMillisecond);

void BM_IfstreamLineScan(benchmark::State& state)
{
   const std::string& folder = project().folder;
   for (auto _ : state) {
      std::vector<std::pair<std::string, std::string>> rooms;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
         if (entry.path().extension() != ".Room")
            continue;
         std::ifstream in(entry.path());
         std::string line, name;
         bool versionOne = false;
         while (std::getline(in, line) && line != "}") {
            if (line.rfind("NAME=", 0) == 0)
               name = line.substr(5);
            else if (line == "VERSION=1")
               versionOne = true;
         }
         if (versionOne)
            rooms.emplace_back(name, entry.path().string());
      }
      std::sort(rooms.begin(), rooms.end());
      benchmark::DoNotOptimize(rooms.size());
   }
}
BENCHMARK(BM_IfstreamLineScan)->Unit(benchmark::kMillisecond);

constexpr int kLargeRoomWindows = 20559;

// A room file of kLargeRoomWindows windows beside the project's rooms, written once.
const std::string& largeRoom()
{
   static const std::string path = [] {
      const std::string file = project().folder + "Large.Room";
      std::ofstream out(file);
      // A short type name keeps the file within the bound of a settings file.
      GlobManager::replaceUiComponentType(
         "W", [](GlobCreationInfo*) -> Glob* { return nullptr; }, false);
      out << "{\nVERSION=1\nNAME=Large\n}\n";
      for (int w = 0; w < kLargeRoomWindows; ++w)
         out << "{\nTYPE=W\nX=" << w % 997 << "\nY=" << w % 991 << "\nWIDTH=300\nHEIGHT=200\n}\n";
      return file;
   }();
   return path;
}

void BM_EnterRoomOf20559Windows(benchmark::State& state)
{
   const LightweightString<wchar_t> path = fromUTF8(LightweightString<char>(largeRoom().c_str()));
   if (Room(path, false).windows.size() != size_t(kLargeRoomWindows)) {
      state.SkipWithError("windows not read");
      return;
   }
   for (auto _ : state) {
      if (!RoomManager::loadRoomInternal(path)) {
         state.SkipWithError("room not entered");
         break;
      }
      state.PauseTiming();
      deleteAllGlobs(false, nullptr);
      state.ResumeTiming();
   }
}
// Goal: within a few times BM_IfstreamRoomScan below.
BENCHMARK(BM_EnterRoomOf20559Windows)->Unit(benchmark::kMillisecond);

void BM_IfstreamRoomScan(benchmark::State& state)
{
   for (auto _ : state) {
      std::ifstream in(largeRoom());
      std::vector<std::unordered_map<std::string, std::string>> blocks;
      std::string line;
      while (std::getline(in, line)) {
         if (line == "{")
            blocks.emplace_back();
         else if (const size_t equals = line.find('='); equals != std::string::npos && !blocks.empty())
            blocks.back().emplace(line.substr(0, equals), line.substr(equals + 1));
      }
      if (blocks.size() != size_t(kLargeRoomWindows + 1)) {
         state.SkipWithError("room not read");
         break;
      }
      benchmark::DoNotOptimize(blocks.data());
   }
}
BENCHMARK(BM_IfstreamRoomScan)->Unit(benchmark::kMillisecond);

} // namespace
