// The lobby's project folders against what a C++ programmer would write: a project list
// of 1,000 projects read and sorted by name, against a std::filesystem walk parsing the
// same summary files with nlohmann-json; and making a project, against std::filesystem
// making the same folder and file. Runs in a home folder of its own.
#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectSpacesManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kProjects = 1000;

struct BenchHome
{
   fs::path root;
   BenchHome()
   {
      char pattern[] = "/tmp/zbbench-XXXXXX";
      if (const char* made = mkdtemp(pattern)) {
         root = made;
         setenv("HOME", made, 1);
      }
   }
   ~BenchHome()
   {
      std::error_code ignored;
      fs::remove_all(root, ignored);
   }
} const benchHome;

LightweightString<wchar_t> wide(const std::string& text)
{
   return LightweightString<wchar_t>(std::wstring(text.begin(), text.end()).c_str());
}

// A space of 1,000 projects, made once.
const std::string& listedSpace()
{
   static const std::string space = [] {
      const std::string folder = (benchHome.root / "listed").string() + "/";
      fs::create_directories(folder);
      ProjectSpacesManager::setCurrentProjectSpace(wide(folder));
      for (int i = 0; i < kProjects; ++i) {
         Zb::ProjectSummary summary;
         summary.name_ = wide("Project " + std::to_string((i * 7919) % kProjects));
         EditManager::createProject(summary, {});
      }
      return folder;
   }();
   return space;
}

void BM_ProjectList(benchmark::State& state)
{
   const LightweightString<wchar_t> space = wide(listedSpace());
   for (auto _ : state) {
      ProjectList list(space, ProjectList::eNameAscending, 0);
      benchmark::DoNotOptimize(list.size());
   }
}
BENCHMARK(BM_ProjectList)->Unit(benchmark::kMillisecond);

struct Plain
{
   std::string cookie;
   std::string name;
   int64_t lastUsed = 0;
};

void BM_FilesystemWalk(benchmark::State& state)
{
   const std::string space = listedSpace();
   for (auto _ : state) {
      std::vector<Plain> projects;
      for (const fs::directory_entry& entry : fs::directory_iterator(space)) {
         if (!entry.is_directory())
            continue;
         std::ifstream in(entry.path() / "Summary.json", std::ios::binary);
         if (!in)
            continue;
         std::stringstream text;
         text << in.rdbuf();
         const nlohmann::json object = nlohmann::json::parse(text.str(), nullptr, false);
         if (!object.is_object())
            continue;
         projects.push_back(
            {entry.path().filename().string(), object.value("name", std::string()), object.value("last_used", int64_t(0))});
      }
      std::sort(projects.begin(), projects.end(), [](const Plain& a, const Plain& b) { return a.name < b.name; });
      benchmark::DoNotOptimize(projects.size());
   }
}
BENCHMARK(BM_FilesystemWalk)->Unit(benchmark::kMillisecond);

void BM_CreateNewProject(benchmark::State& state)
{
   const std::string folder = (benchHome.root / "made").string() + "/";
   fs::create_directories(folder);
   ProjectSpacesManager::setCurrentProjectSpace(wide(folder));
   for (auto _ : state) {
      Zb::ProjectSummary summary;
      summary.name_ = L"New project";
      benchmark::DoNotOptimize(EditManager::createProject(summary, {}));
   }
}
BENCHMARK(BM_CreateNewProject)->Unit(benchmark::kMicrosecond);

void BM_FilesystemCreate(benchmark::State& state)
{
   const fs::path folder = benchHome.root / "plain";
   fs::create_directories(folder);
   for (auto _ : state) {
      const fs::path project = folder / newCookie('U', 0).asString().c_str();
      fs::create_directory(project);
      const nlohmann::json summary = {{"name", "New project"}, {"created", 1}, {"last_used", 1}, {"projdb", 196615}};
      // Written beside its place and renamed, as a crash-safe save is.
      std::ofstream(project / "Summary.json.tmp", std::ios::binary) << summary.dump(1);
      fs::rename(project / "Summary.json.tmp", project / "Summary.json");
   }
}
BENCHMARK(BM_FilesystemCreate)->Unit(benchmark::kMicrosecond);

} // namespace
