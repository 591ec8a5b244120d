// The lobby's project folders against what a C++ programmer would write: a project list
// of 1,000 projects read and sorted by name, against a std::filesystem walk parsing the
// same summary files with nlohmann-json, at 1,000, 10,000 and 100,000 projects; and making a project, against making it in place
// as before and against std::filesystem making the same folder and file. A project's 960 x 540 "project.png" loaded as a 320 x
// 180 tile picture, against libpng's simplified reader and a cairo scale. The browser of a
// space of 500 projects whose pictures are cached, from its creation to its first paint.
// Runs in a home folder of its own.
#include "OS/iFileManager.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/FileData.h"
#include "outside/utility/StringConversion.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/views/ProjectThumbManager.h"
#include "project/views/ProjectViewBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <png.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {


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

// The space "<kind>-<count>" of `count` projects, made once: project i named
// "Project <number(i)>", `made` called with each summary made.
template <class Number, class Made>
const std::string& madeSpace(const std::string& kind, int count, Number number, Made made)
{
   static std::map<std::string, std::string> spaces;
   std::string& space = spaces[kind + "-" + std::to_string(count)];
   if (!space.empty())
      return space;
   space = (benchHome.root / (kind + "-" + std::to_string(count))).string() + "/";
   fs::create_directories(space);
   ProjectSpacesManager::setCurrentProjectSpace(wide(space));
   for (int i = 0; i < count; ++i) {
      Zb::ProjectSummary summary;
      summary.name_ = wide("Project " + std::to_string(number(i)));
      EditManager::createProject(summary, {});
      made(summary);
   }
   return space;
}

// A space of `count` projects, made once per count.
const std::string& listedSpace(int count)
{
   return madeSpace("listed", count, [count](int i) { return (int64_t(i) * 7919) % count; }, [](const Zb::ProjectSummary&) {});
}

void listedSizes(benchmark::internal::Benchmark* bench)
{
   bench->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// Goal: at most 1.3x BM_FilesystemWalk at every size, the time per project (the "project"
// rate) flat from 1,000 to 100,000 projects. Beside the walk, the list also checks that
// each summary is a regular file within its size bound, keeps one folder per cookie, and
// sorts letter case ignored with equal names in cookie order. Both read the summaries on up
// to eight threads from 256 projects each (the "project" rate counts the calling thread's
// time only).
void BM_ProjectList(benchmark::State& state)
{
   const LightweightString<wchar_t> space = wide(listedSpace(int(state.range(0))));
   for (auto _ : state) {
      ProjectList list(space, ProjectList::eNameAscending, 0);
      benchmark::DoNotOptimize(list.size());
   }
   state.counters["project"] =
      benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProjectList)->Apply(listedSizes);

struct Plain
{
   std::string cookie;
   std::string name;
   int64_t lastUsed = 0;
};

// The same walk on the same threads as the list: the folders found, then their summaries read
// on up to eight threads from 256 projects each, then one sort.
void BM_FilesystemWalk(benchmark::State& state)
{
   const std::string space = listedSpace(int(state.range(0)));
   constexpr size_t kPerThread = 256;
   constexpr size_t kMostThreads = 8;
   for (auto _ : state) {
      std::vector<fs::path> folders;
      for (const fs::directory_entry& entry : fs::directory_iterator(space))
         if (entry.is_directory())
            folders.push_back(entry.path());
      const size_t threads = std::clamp<size_t>((folders.size() + kPerThread - 1) / kPerThread, 1, kMostThreads);
      std::vector<std::vector<Plain>> found(threads);
      const auto read = [&folders, &found, threads](size_t part) {
         for (size_t i = part; i < folders.size(); i += threads) {
            std::ifstream in(folders[i] / "Summary.json", std::ios::binary);
            if (!in)
               continue;
            std::stringstream text;
            text << in.rdbuf();
            const nlohmann::json object = nlohmann::json::parse(text.str(), nullptr, false);
            if (!object.is_object())
               continue;
            found[part].push_back(
               {folders[i].filename().string(), object.value("name", std::string()), object.value("last_used", int64_t(0))});
         }
      };
      std::vector<std::thread> workers;
      for (size_t part = 1; part < threads; ++part)
         workers.emplace_back(read, part);
      read(0);
      for (std::thread& worker : workers)
         worker.join();
      std::vector<Plain> projects;
      for (std::vector<Plain>& part : found)
         projects.insert(projects.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
      std::sort(projects.begin(), projects.end(), [](const Plain& a, const Plain& b) { return a.name < b.name; });
      benchmark::DoNotOptimize(projects.size());
   }
   state.counters["project"] =
      benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FilesystemWalk)->Apply(listedSizes);

// A project built in a folder beside its place and renamed into it whole, beside the same
// project made in place as before (BM_CreateProjectInPlace) and beside std::filesystem making
// the same files the same way (BM_FilesystemCreate). Goals: at most 1.5x BM_FilesystemCreate;
// at most 1.2 times the in-place way. Measured on a loaded 8-core machine before the change: createProject in
// place 0.26 ms, its copy below 0.25 ms; after it: 0.24 ms against 0.20 ms (1.17 times).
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

// The same project made as it was before the temporary folder: the folder in its place, its
// three files written into it one after another (each crash-safe on its own).
void BM_CreateProjectInPlace(benchmark::State& state)
{
   const std::string folder = (benchHome.root / "in-place").string() + "/";
   fs::create_directories(folder);
   iFileManager* files = OS()->fileMgr();
   for (auto _ : state) {
      const LightweightString<wchar_t> project = wide(folder) + newCookie('U', 0).asWString();
      if (files->fileExists(project) || !files->createDirectory(project))
         state.SkipWithError("the folder was not made");
      const int64_t now = int64_t(files->timeNow());
      const nlohmann::json summary = {{"name", "New project"}, {"description", ""},  {"note", ""},
                                      {"owner", ""},           {"created", now},     {"last_used", now},
                                      {"read_only", false},    {"public", false},    {"members", nlohmann::json::array()},
                                      {"editors", nlohmann::json::array()},          {"view_scope", 0},
                                      {"edit_scope", 0},       {"projdb", 196615}};
      const std::string text = summary.dump(1);
      benchmark::DoNotOptimize(saveFile(project + L"/Summary.json", text.data(), unsigned(text.size())) &&
                               LogAttribute::save(project + L"/CustomAssetMetadata.json", {}) &&
                               LogAttribute::save(project + L"/CustomMarkerMetadata.json", {}));
   }
}
BENCHMARK(BM_CreateProjectInPlace)->Unit(benchmark::kMicrosecond);

// The same three files made the same kill-safe way with std::filesystem: the project built in
// a folder beside its place, each file written beside its name and renamed, the folder
// renamed into place whole.
void BM_FilesystemCreate(benchmark::State& state)
{
   const fs::path folder = benchHome.root / "plain";
   fs::create_directories(folder);
   const auto write = [](const fs::path& path, const std::string& text) {
      const fs::path temporary = path.string() + ".tmp";
      std::ofstream(temporary, std::ios::binary) << text;
      fs::rename(temporary, path);
   };
   for (auto _ : state) {
      const std::string name = newCookie('U', 0).asString().c_str();
      const fs::path building = folder / (name + ".making");
      fs::create_directory(building);
      const int64_t now = int64_t(OS()->fileMgr()->timeNow());
      const nlohmann::json summary = {{"name", "New project"}, {"description", ""},  {"note", ""},
                                      {"owner", ""},           {"created", now},     {"last_used", now},
                                      {"read_only", false},    {"public", false},    {"members", nlohmann::json::array()},
                                      {"editors", nlohmann::json::array()},          {"view_scope", 0},
                                      {"edit_scope", 0},       {"projdb", 196615}};
      write(building / "Summary.json", summary.dump(1));
      write(building / "CustomAssetMetadata.json", "[]");
      write(building / "CustomMarkerMetadata.json", "[]");
      fs::rename(building, folder / name);
   }
}
BENCHMARK(BM_FilesystemCreate)->Unit(benchmark::kMicrosecond);

} // namespace

// Thumbnails --------------------------------------------------------------------------------

constexpr int kPictureWidth = 960;
constexpr int kPictureHeight = 540;
const XY<int> kTileSize(320, 180);

// A photograph-like picture: smooth gradients with some noise, opaque.
void paintPicture(uint32_t* pixels, int stride)
{
   for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) {
         const uint32_t noise = uint32_t(x * 7919 + y * 104729) % 23;
         pixels[y * stride + x] = 0xFF000000u | uint32_t((x / 4 + noise) & 0xFF) << 16 | uint32_t((y / 3 + noise) & 0xFF) << 8 |
                                  uint32_t((x + y) / 6 & 0xFF);
      }
}

// A project whose "project.png" is a 960 x 540 picture, made once.
const Cookie& picturedProject()
{
   static const Cookie project = [] {
      const std::string folder = (benchHome.root / "pictured").string() + "/";
      fs::create_directories(folder);
      ProjectSpacesManager::setCurrentProjectSpace(wide(folder));
      Zb::ProjectSummary summary;
      summary.name_ = L"Pictured";
      EditManager::createProject(summary, {});
      Zb::Ptr<iHostImage> picture = OS()->mediaServices()->createHostSurface(XY<int>(kPictureWidth, kPictureHeight));
      {
         Zb::Ptr<iPixelGuard> pixels = picture->lock();
         paintPicture(static_cast<uint32_t*>(pixels->getPixels()), pixels->getStride() / 4);
      }
      OS()->fileMgr()->createDirectory(ProjectViewBase::getUIStateFolder(summary.cookie_));
      OS()->imageManager()->saveImage(picture, ProjectThumbManager::thumbnailPath(summary.cookie_), 0);
      return summary.cookie_;
   }();
   return project;
}

void BM_ThumbnailFromProjectPicture(benchmark::State& state)
{
   const Cookie project = picturedProject();
   for (auto _ : state) {
      ProjectThumbTask task(project, kTileSize, WidgetCallback(), {});
      benchmark::DoNotOptimize(task.run());
   }
}
BENCHMARK(BM_ThumbnailFromProjectPicture)->Unit(benchmark::kMillisecond);

void BM_LibpngDecodeCairoScale(benchmark::State& state)
{
   const std::string path = toUTF8(ProjectThumbManager::thumbnailPath(picturedProject())).c_str();
   std::vector<uint8_t> pixels;
   for (auto _ : state) {
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&image, path.c_str()))
         break;
      image.format = PNG_FORMAT_BGRA;
      pixels.resize(PNG_IMAGE_SIZE(image));
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
      const int width = int(image.width);
      const int height = int(image.height);
      cairo_surface_t* source = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
      cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTileSize.x, kTileSize.y);
      cairo_t* cr = cairo_create(target);
      cairo_scale(cr, double(kTileSize.x) / width, double(kTileSize.y) / height);
      cairo_set_source_surface(cr, source, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(target);
      benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
      cairo_surface_destroy(target);
      cairo_surface_destroy(source);
   }
}
BENCHMARK(BM_LibpngDecodeCairoScale)->Unit(benchmark::kMillisecond);

// The browser -------------------------------------------------------------------------------

// A space of `count` projects, each picture in the thumbnail cache, made once per count.
const std::string& browsedSpace(int count)
{
   const Zb::Ptr<iHostImage> picture = OS()->mediaServices()->createHostSurface(kTileSize);
   return madeSpace("browsed", count, [](int i) { return i; },
                    [&picture](const Zb::ProjectSummary& summary) { ProjectThumbManager::instance().addThumb(summary.cookie_, picture); });
}

// The browser of 500, 5,000 and 50,000 projects from its creation to its first paint. Goal:
// at most 1.2x between 500 and 50,000. The grid makes the tiles of the rows it shows only,
// and the list reads the summaries on several threads (on a loaded machine: 500 projects
// 18.5 -> 14.6 ms, 50,000 2.1 -> 1.2-1.4 s). Not met: the first page shows the projects in
// the order the user chose (last used, name, newest or oldest), and that order is held in
// each project's summary, so every summary is read before the first page can be known and
// the time to first paint stays linear in the number of projects, at the cost of
// BM_ProjectList. Nor can the chosen order be kept in the space's project list file: the
// browser writes "projects.txt" when it is made, every project's name and cookie in the
// order of the names, which again takes every summary, and no part of the program reads that
// file back.
void BM_BrowserToFirstPaint(benchmark::State& state)
{
   const std::string space = browsedSpace(int(state.range(0)));
   ProjectSpacesManager::setCurrentProjectSpace(wide(space));
   const XY<int> screen(1920, 1080);
   Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(screen);
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surface->getPrimitivesRenderer(true);
   // One untimed browser first: the window manager and the fonts are made once per process.
   delete new FullscreenProjectBrowser(FullscreenProjectBrowser::InitArgs());
   Glib::runPendingCalls();
   for (auto _ : state) {
      auto* browser = new FullscreenProjectBrowser(FullscreenProjectBrowser::InitArgs());
      browser->paint(renderer, screen.y);
      state.PauseTiming();
      delete browser;
      Glib::runPendingCalls();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_BrowserToFirstPaint)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
