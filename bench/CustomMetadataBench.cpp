// Copying a project's custom metadata fields into the builder, against what a C++
// programmer would otherwise write: parsing the same two files with nlohmann-json. The
// source project holds 200 asset and 200 marker fields, every fourth a list of three values
// with images. Runs in a home folder of its own.
#include "BenchHome.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "project/card/CustomMetadataBuilderPanel.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

constexpr int kFields = 200;

const ZbBench::BenchHome benchHome;

// Widens char by char, so it takes ASCII text only, which the field names and the temporary path
// are.
LightweightString<wchar_t> wide(const std::string& text)
{
   return LightweightString<wchar_t>(std::wstring(text.begin(), text.end()).c_str());
}

std::vector<LogAttribute> fields(const std::string& prefix)
{
   static const char kTypes[] = "ubwWfDdM";
   std::vector<LogAttribute> list;
   for (int i = 0; i < kFields; ++i) {
      // The eight types come round in turn: field 0 is 'u', field 9 is 'b'. As 200 is a multiple
      // of 8, each type gets 25 fields per list.
      const int32_t type = kTypes[i % 8];
      LogAttribute field(UIString(wide(prefix + " field " + std::to_string(i))),
                         LightweightString<char>(("id-" + prefix + std::to_string(i)).c_str()), type, 3, 0,
                         LogAttribute::eNoType);
      field.setSetting(1055);
      // The builder itself decides which types are lists, so the values follow its rule. The third
      // value has no image name, which covers that case as well.
      if (CustomMetadataBuilderPanel::isListType(type))
         field.setAllowedValues({{L"Red", L"red.png", "r"}, {L"Green", L"green.png", "g"}, {L"Blue", L"", "b"}});
      list.push_back(field);
   }
   return list;
}

// The source project, made once.
const Cookie& sourceProject()
{
   // Whichever benchmark runs first creates the project; later calls return the same cookie, and
   // the reference stays valid because it is static.
   static const Cookie cookie = [] {
      const std::string space = (benchHome.root / "space").string() + "/";
      std::filesystem::create_directories(space);
      ProjectSpacesManager::setCurrentProjectSpace(wide(space));
      Zb::ProjectSummary summary;
      summary.name_ = L"Source";
      summary.assetMetadata_ = fields("asset");
      summary.markerMetadata_ = fields("marker");
      EditManager::createProject(summary, {});
      return summary.cookie_;
   }();
   return cookie;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readAll(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_CustomMetadataCopyIntoBuilder(benchmark::State& state)
{
   const NotifyMsg copy(sourceProject().asString());
   // One panel takes every copy, and its own project has a different cookie from the source.
   auto* panel = new CustomMetadataBuilderPanel(
      CustomMetadataBuilderPanel::InitArgs(Zb::ProjectSummary(Cookie('U', 1)), Zb::Ptr<iCallbackBase<int, NotifyMsg>>()));
   for (auto _ : state) {
      panel->copyAttributes(copy);
      benchmark::DoNotOptimize(panel->getSummary().markerMetadata_.data());
   }
   // Also checks that a copy replaces the fields already there: if copies were appended, three
   // iterations would leave 600 fields and the benchmark would report an error.
   if (panel->getSummary().assetMetadata_.size() != size_t(kFields))
      state.SkipWithError("the fields were not copied");
   delete panel;
}
BENCHMARK(BM_CustomMetadataCopyIntoBuilder)->Unit(benchmark::kMicrosecond);

void BM_NlohmannParseOfTheTwoFiles(benchmark::State& state)
{
   // The file names are appended to this folder with no separator, so the directory has to end in
   // one.
   const std::wstring folder(getProjectDirectory(sourceProject(), {}).c_str());
   const std::string base(folder.begin(), folder.end());
   for (auto _ : state) {
      for (const char* file : {"CustomAssetMetadata.json", "CustomMarkerMetadata.json"}) {
         // Reading is timed along with parsing. The last argument turns exceptions off, so
         // malformed text gives a discarded value instead of a throw.
         nlohmann::json list = nlohmann::json::parse(readAll(base + file), nullptr, false);
         benchmark::DoNotOptimize(list.size());
      }
   }
}
BENCHMARK(BM_NlohmannParseOfTheTwoFiles)->Unit(benchmark::kMicrosecond);

} // namespace
