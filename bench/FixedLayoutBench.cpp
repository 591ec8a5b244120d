// The docked layout's state files and page switches.
//
// Saving and restoring one page's state ("UIState.txt" and a page file of 12 components of
// 10 settings over a four-level split tree, read back and applied to the dividers and the
// components' settings), against what a C++ programmer would write: the same JSON made and
// parsed with nlohmann::ordered_json and written with std::ofstream, the settings text
// written and scanned line by line. Every save holds a change, so both write both files.
// Goal: at most 2 times the plain version.
//
// A page switch from Log to Edit (save the Log page, tear it down, build the Edit page,
// restore its state), against building the same Edit page's widgets with no state files.
// Goal: at most 1.5 times, and under 30 ms. The view saves its state before every page
// switch, and "UIState.txt" holds the current tab ("Tab"), so its text differs at every
// switch and it is written at every switch; it is written whole into a temporary renamed
// over the old file, so that a killed save leaves the old file or the new one. That one
// replace costs the rest: ext4 writes the new file out when it is renamed over an old one
// and frees the old file's blocks (a discard on a disk mounted with it), which the process
// waits for. BM_StateFileReplace below is that replace alone, written with plain POSIX
// calls: the switch is the Edit page's widgets plus about that. A page file that holds the
// same text is left as it is.
#include "BenchHome.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/configb.h"
#include "project/layouts/FixedLayoutProjectView.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

ZbBench::BenchHome home;

constexpr int kComponents = 12;
constexpr int kSettings = 10;

LightweightString<wchar_t> widePath(const std::string& path)
{
   return fromUTF8(LightweightString<char>(path.c_str()));
}

// A component with ten settings of its own.
class BenchComponent : public StandardPanel
{
public:
   BenchComponent(const StandardPanel::InitArgs& args, int index) : StandardPanel(args), index_(index)
   {
      setIdString(LightweightString<char>(("BenchComponent" + std::to_string(index)).c_str()));
   }
   void dump(configb& settings) const override
   {
      for (int s = 0; s < kSettings; ++s)
         settings.set(LightweightString<char>(("Setting" + std::to_string(s)).c_str()),
                      LightweightString<char>(("value " + std::to_string(index_ * 100 + s)).c_str()));
   }

private:
   int index_;
};

// The page: a four-level tree of dividers and twelve components.
struct BenchPage
{
   StandardPanel parent{StandardPanel::InitArgs(1600, 900)};
   SpaceDivider* root = nullptr;
   std::vector<Glob*> components;
   std::string folder;

   BenchPage()
   {
      folder = (home.root / "state").string() + "/";
      fs::create_directories(folder);
      SpaceDivider::InitArgs args(1600, 900, SpaceDivider::eStacked, 0.4f);
      args.parent = &parent;
      root = parent.createChild<SpaceDivider>(args);
      SpaceDivider* level = root;
      for (int depth = 1; depth < 4; ++depth)
         level = level->createWidget1<SpaceDivider>(SpaceDivider::InitArgs(0, 0, depth % 2, 0.3f + 0.1f * float(depth)));
      for (int c = 0; c < kComponents; ++c) {
         StandardPanel::InitArgs info(100, 100);
         info.parent = &parent;
         components.push_back(parent.createChild<BenchComponent>(info, nullptr, c));
      }
   }
   configb stateBlock() const
   {
      configb block;
      block.set("Tab", "1");
      block.set("Record", R"({"id":"E0000000000000012","t":12.5,"in":2,"sel":{}})");
      block.set("RecordViewID", "record-view");
      block.set("Bin", "B0000000000000007");
      return block;
   }
   // Each save holds something new, as after a person's work: the record's time and the top
   // divider move, so both files must be written.
   void change(configb& block, int turn)
   {
      block.set("Record", LightweightString<char>(
                             (R"({"id":"E0000000000000012","t":)" + std::to_string(turn % 1000) + R"(.5,"in":2,"sel":{}})").c_str()));
      root->setSplitValue(turn % 2 ? 0.45f : 0.4f);
   }
};

BenchPage& page()
{
   static BenchPage made;
   return made;
}

void BM_StateFilesSaveAndRestore(benchmark::State& state)
{
   BenchPage& p = page();
   const LightweightString<wchar_t> statePath = widePath(p.folder + "UIState.txt");
   const LightweightString<wchar_t> pagePath = widePath(p.folder + "Edit.txt");
   configb block = p.stateBlock();
   int turn = 0;
   for (auto _ : state) {
      p.change(block, turn++);
      FixedLayoutProjectView::writeStateBlock(statePath, block);
      FixedLayoutProjectView::writePageFile(pagePath, p.components, p.root);
      const configb read = FixedLayoutProjectView::readStateBlock(statePath);
      const FixedLayoutProjectView::PageState page = FixedLayoutProjectView::readPageFile(pagePath);
      FixedLayoutProjectView::restoreSplitPosition(p.root, page.splits);
      for (unsigned c = 0; page.components && c < page.components->getNumChildren(); ++c) {
         configb settings;
         FixedLayoutProjectView::setConfigFromJSON(settings, page.components->getChild(int(c)));
         benchmark::DoNotOptimize(settings.size());
      }
      benchmark::DoNotOptimize(read.size());
   }
}
BENCHMARK(BM_StateFilesSaveAndRestore)->Unit(benchmark::kMicrosecond);

void splitsJSON(const SpaceDivider* divider, nlohmann::ordered_json& out)
{
   out["Value"] = divider->getSplitValue();
   const bool side = divider->getOrientation() == SpaceDivider::eSideBySide;
   if (auto* first = dynamic_cast<const SpaceDivider*>(divider->getWidget(SpaceDivider::eWidget1)))
      splitsJSON(first, out[side ? "Left" : "Top"]);
   if (auto* second = dynamic_cast<const SpaceDivider*>(divider->getWidget(SpaceDivider::eWidget2)))
      splitsJSON(second, out[side ? "Right" : "Bottom"]);
}

void applySplits(SpaceDivider* divider, const nlohmann::ordered_json& in)
{
   if (!in.is_object() || !in.contains("Value") || !in["Value"].is_number())
      return;
   divider->setSplitValue(in["Value"].get<float>());
   const bool side = divider->getOrientation() == SpaceDivider::eSideBySide;
   if (auto* first = dynamic_cast<SpaceDivider*>(divider->getWidget(SpaceDivider::eWidget1)); first && in.contains(side ? "Left" : "Top"))
      applySplits(first, in[side ? "Left" : "Top"]);
}

void BM_StateFilesPlainJSON(benchmark::State& state)
{
   BenchPage& p = page();
   const std::string statePath = p.folder + "plain-UIState.txt";
   const std::string pagePath = p.folder + "plain-Edit.txt";
   configb block = p.stateBlock();
   int turn = 0;
   for (auto _ : state) {
      p.change(block, turn++);
      {
         std::ofstream out(statePath, std::ios::trunc);
         out << "{\n";
         for (int i = 0; i < block.size(); ++i)
            out << block.keyAt(i).c_str() << '=' << block.valueAt(i).c_str() << '\n';
         out << "}\n";
      }
      nlohmann::ordered_json doc;
      auto& components = doc["Components"];
      for (Glob* component : p.components) {
         configb settings;
         component->dump(settings);
         auto& member = components[component->idstring().c_str()];
         for (int i = 0; i < settings.size(); ++i)
            member[settings.keyAt(i).c_str()] = std::string("String=") + settings.valueAt(i).c_str();
      }
      splitsJSON(p.root, doc["Splits"]);
      doc["Misc"]["TileSize"] = "medium";
      std::ofstream(pagePath, std::ios::trunc) << doc.dump(3) << '\n';

      std::ifstream stateIn(statePath);
      std::vector<std::pair<std::string, std::string>> entries;
      for (std::string line; std::getline(stateIn, line);)
         if (const size_t eq = line.find('='); eq != std::string::npos)
            entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
      std::ifstream pageIn(pagePath);
      const nlohmann::ordered_json read = nlohmann::ordered_json::parse(pageIn, nullptr, false);
      applySplits(p.root, read["Splits"]);
      for (const auto& [name, member] : read["Components"].items()) {
         configb settings;
         for (const auto& [key, value] : member.items()) {
            const std::string text = value.get<std::string>();
            settings.set(LightweightString<char>(key.c_str()), LightweightString<char>(text.substr(text.find('=') + 1).c_str()));
         }
         benchmark::DoNotOptimize(settings.size());
      }
      benchmark::DoNotOptimize(entries.size());
   }
}
BENCHMARK(BM_StateFilesPlainJSON)->Unit(benchmark::kMicrosecond);

// A project of its own, current, for the view.
struct ViewProject
{
   ViewProject()
   {
      const fs::path space = home.root / "space";
      fs::create_directories(space);
      ProjectSpacesManager::setCurrentProjectSpace(widePath(space.string() + "/"));
      Zb::ProjectSummary summary;
      summary.name_ = L"Pages";
      EditManager::createProject(summary, {});
      EditManager::setCurrentProject(summary.cookie_, 0);
      fs::create_directories(fs::path(toUTF8(FixedLayoutProjectView::stateFilePath(L"")).c_str()));
   }
};

void BM_PageSwitchLogToEdit(benchmark::State& state)
{
   static ViewProject project;
   auto* view = new FixedLayoutProjectView(FixedLayoutProjectView::InitArgs());
   view->resize(1600, 900);
   // The Edit page once, so that its state file exists as it would after a first visit.
   view->setView(FixedLayoutProjectView::eEdit);
   for (auto _ : state) {
      state.PauseTiming();
      view->setView(FixedLayoutProjectView::eLog);
      state.ResumeTiming();
      view->setView(FixedLayoutProjectView::eEdit);
   }
   delete view;
}
BENCHMARK(BM_PageSwitchLogToEdit)->Unit(benchmark::kMillisecond);

// The one write every switch must do, with plain POSIX calls: the state text with a changed
// tab written into a temporary beside "UIState.txt" and renamed over it.
void BM_StateFileReplace(benchmark::State& state)
{
   const std::string path = page().folder + "replace-UIState.txt";
   const std::string temporary = path + ".tmp";
   int turn = 0;
   for (auto _ : state) {
      const std::string text = "{\nTab=" + std::to_string(turn++ % 2) + "\nRecordViewID=record-view\n}\n";
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
      if (fd >= 0)
         ::close(fd);
      if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
         state.SkipWithError("the state file could not be replaced");
         break;
      }
   }
}
BENCHMARK(BM_StateFileReplace)->Unit(benchmark::kMillisecond);

// The same Edit page as the switch builds it, by the view's own page build, with no state
// files: the page before it is taken down first, as in the switch.
void BM_EditPageWidgetsWithoutState(benchmark::State& state)
{
   static ViewProject project;
   auto* view = new FixedLayoutProjectView(FixedLayoutProjectView::InitArgs());
   view->resize(1600, 900);
   view->setView(FixedLayoutProjectView::eEdit);
   for (const wchar_t* name : {L"UIState.txt", L"Log.txt", L"Edit.txt"})
      fs::remove(fs::path(toUTF8(FixedLayoutProjectView::stateFilePath(name)).c_str()));
   for (auto _ : state)
      view->createWidgets();
   delete view;
}
BENCHMARK(BM_EditPageWidgetsWithoutState)->Unit(benchmark::kMillisecond);

} // namespace


