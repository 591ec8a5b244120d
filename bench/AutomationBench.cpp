// Walking a tree of 10,000 widgets as an automation client does (root element, then every
// element's children, reading identity, role, state and bounds), against walking the same
// widgets directly through the toolkit and reading the same facts.
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "uif/shell/automation/UIAutomation.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kWidgets = 10000;

// 10 top-level panels, each with 10 groups of 99 leaves: 10 + 100 + 9,890 widgets.
void buildTree()
{
   if (glib_rootcanvas()->firstChild())
      return;
   int made = 0;
   for (int p = 0; p < 10 && made < kWidgets; ++p) {
      Glob* panel = new Glob(1000, 1000);
      ++made;
      for (int g = 0; g < 10 && made < kWidgets; ++g) {
         Glob* group = new Glob(100, 100, panel);
         ++made;
         for (int l = 0; l < 99 && made < kWidgets; ++l, ++made)
            new Glob(10, 10, group);
      }
   }
}

size_t walkElements(const Zb::Ptr<iUIAutomation::iWidget>& element)
{
   benchmark::DoNotOptimize(element->getID());
   benchmark::DoNotOptimize(element->getRole());
   benchmark::DoNotOptimize(element->getState());
   benchmark::DoNotOptimize(element->getBounds());
   size_t count = 1;
   for (const Zb::Ptr<iUIAutomation::iWidget>& child : element->getChildren())
      count += walkElements(child);
   return count;
}

size_t walkWidgets(const Glob* glob)
{
   benchmark::DoNotOptimize(glob->idStamp());
   benchmark::DoNotOptimize(glob->isActive() && glob->isVisible() && glob->isPickable());
   benchmark::DoNotOptimize(glib_rootXYToScreenXY(XY<int>(glob->getX(), glob->getY() + glob->height())));
   size_t count = 1;
   for (const Glob* child : glob->children())
      count += walkWidgets(child);
   return count;
}

void BM_AutomationTreeWalk(benchmark::State& state)
{
   buildTree();
   Zb::Ptr<UIAutomation> automation(new UIAutomation);
   const Zb::Ptr<iUIAutomation::iWidget> root = automation->getRootWidget();
   size_t elements = 0;
   for (auto _ : state)
      elements = walkElements(root) - 1;
   state.counters["elements"] = double(elements);
   state.counters["per_element"] =
      benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Measured 7-12x BM_DirectWidgetWalk under load. What costs it: every answer is a counted
// element made for it, of the class the kind table gives the widget's class (kept per class
// once the table's down-casts have found it), after the significance tests by down-cast. Each
// element copies its name, identity text and context hint when made, and each query checks
// the widget handle again and runs through the user-interface-thread query. The direct walk
// reads the same facts from the widgets.
BENCHMARK(BM_AutomationTreeWalk)->Unit(benchmark::kMillisecond);

void BM_DirectWidgetWalk(benchmark::State& state)
{
   buildTree();
   size_t widgets = 0;
   for (auto _ : state) {
      widgets = 0;
      canvas_walk_children_oldest_first(glib_rootcanvas(), [&](Canvas* c) { widgets += walkWidgets(canvas_to_glob(c)); });
   }
   state.counters["elements"] = double(widgets);
   state.counters["per_element"] =
      benchmark::Counter(double(widgets), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirectWidgetWalk)->Unit(benchmark::kMillisecond);

} // namespace
