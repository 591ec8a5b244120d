// The widget locators of hints and tours against a hand-written recursive walk that compares
// names, and one user-interface action whose hint was shown before against the same action
// reaching a listener that does nothing.

#include "BenchHome.h"

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Hint.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "project/guide/HintManager.h"
#include "project/guide/WidgetLocators.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

ZbBench::BenchHome benchHome;

// 5,000 widgets: 50 top-level panels of 99 widgets each (rows of ten); the last panel is the
// "CompoundEffectPanel" with its tabs, the one before it the "toolbox" with its icons, so
// each search walks nearly the whole tree.
struct Tree
{
   Tree()
   {
      for (int panel = 0; panel < 50; ++panel) {
         auto* top = new Glob(400, 300);
         const bool effects = panel == 49;
         const bool toolbox = panel == 48;
         top->setIdString(effects ? "CompoundEffectPanel" : toolbox ? "toolbox" : ("panel" + std::to_string(panel)).c_str());
         for (int row = 0; row < 9; ++row) {
            auto* line = new Glob(400, 20, top);
            line->setIdString(("row" + std::to_string(row)).c_str());
            for (int item = 0; item < 10; ++item) {
               // Names are unique to the panel's kind, so the walk cannot stop early.
               const std::string name = (effects ? "tab" : "item") + std::to_string(row * 10 + item);
               Glob* child = effects ? line->createChild<Tab>(GlobCreationInfo(30, 20), nullptr,
                                                               UIString((L"Tab " + std::to_wstring(row * 10 + item)).c_str()))
                                     : new Glob(30, 20, line);
               child->setIdString(toolbox && row == 8 && item == 9 ? "ExportIcon" : name.c_str());
            }
         }
      }
   }
   ~Tree()
   {
      while (Canvas* c = glib_rootcanvas()->lastChild())
         delete canvas_to_glob(c);
   }
};

Tree& tree()
{
   static Tree widgets;
   return widgets;
}

// What a programmer would write without locators: the first widget of the name, depth first.
Glob* findByName(const Canvas* canvas, const LightweightString<char>& name)
{
   for (const Canvas* c = canvas->firstChild(); c; c = c->nextSibling()) {
      Glob* glob = canvas_to_glob(c);
      if (glob && glob->idstring() == name)
         return glob;
      if (Glob* found = findByName(c, name))
         return found;
   }
   return nullptr;
}

// Goal: UIStringLocator<Tab>::locate at most 1.5x the hand-written walk below.
void BM_TabLocatorIn5000Widgets(benchmark::State& state)
{
   tree();
   const UIStringLocator<Tab> locator("CompoundEffectPanel", UIString(L"tab 89"));
   for (auto _ : state)
      benchmark::DoNotOptimize(locator.locate().glob);
   if (!locator.locate().glob)
      state.SkipWithError("tab not found");
}
BENCHMARK(BM_TabLocatorIn5000Widgets);

void BM_HandWrittenWalkForTheTab(benchmark::State& state)
{
   tree();
   const LightweightString<char> name("tab89");
   for (auto _ : state)
      benchmark::DoNotOptimize(findByName(glib_rootcanvas(), name));
}
BENCHMARK(BM_HandWrittenWalkForTheTab);

// Goal: ChildWidgetLocator::locate at most 1.5x the hand-written walk below.
void BM_ChildLocatorIn5000Widgets(benchmark::State& state)
{
   tree();
   const ChildWidgetLocator locator("toolbox", "ExportIcon");
   for (auto _ : state)
      benchmark::DoNotOptimize(locator.locate().glob);
   if (!locator.locate().glob)
      state.SkipWithError("icon not found");
}
BENCHMARK(BM_ChildLocatorIn5000Widgets);

void BM_HandWrittenWalkForTheChild(benchmark::State& state)
{
   tree();
   const LightweightString<char> name("ExportIcon");
   for (auto _ : state)
      benchmark::DoNotOptimize(findByName(glib_rootcanvas(), name));
}
BENCHMARK(BM_HandWrittenWalkForTheChild);

int doNothing(const NotifyMsg&)
{
   return 0;
}

class Nothing
{
public:
   int handle(const NotifyMsg& message) { return doNothing(message); }
};

// Goal: the hint's answer under 50 µs; the ratio to this one is reported. Registered before
// the hint's benchmark, so the manager (which never stops listening) does not exist yet.
void BM_ActionToADoNothingListener(benchmark::State& state)
{
   Nothing nothing;
   const Zb::Ptr<Zb::Guard> guard = GlobManager::instance()->addListener(
      makeUIThreadCallback(&nothing, &Nothing::handle, true), GlobManager::uiActionType());
   for (auto _ : state)
      GlobManager::instance()->recordAction(6, WidgetPosition());
}
BENCHMARK(BM_ActionToADoNothingListener);

// The room browser's hint (action 6), shown before: the rule locates its widget among the
// 5,000 and finds the hint issued.
void BM_ActionWhoseHintWasShownIn5000Widgets(benchmark::State& state)
{
   tree();
   HintManager::instance()->setHintsEnabled(true, false);
   Hint(UIString(L"shown"), 6).setIssued(true);
   for (auto _ : state)
      GlobManager::instance()->recordAction(6, WidgetPosition());
}
BENCHMARK(BM_ActionWhoseHintWasShownIn5000Widgets);

} // namespace

BENCHMARK_MAIN();
