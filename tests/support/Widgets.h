#pragma once

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"

#include "support/WaitFor.h"

#include <cstdint>
#include <vector>

namespace ZbTest {

// A left click of the user on the widget's centre, straight to the widget.
inline void click(Glob* glob)
{
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease)}) {
      Event event(type);
      event.canvas_ = glob->canvas();
      event.mouse_.local = XY<int>(glob->width() / 2, glob->height() / 2);
      glob->handleEvent(event);
   }
}

// A left click, then the second click of a double click, on the widget's centre.
inline void doubleClick(Glob* glob)
{
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease), uint32_t(eMouseLeftPress | eDoubleClickBit),
                         uint32_t(eMouseLeftRelease | eDoubleClickBit)}) {
      Event event(type);
      event.canvas_ = glob->canvas();
      event.mouse_.local = XY<int>(glob->width() / 2, glob->height() / 2);
      glob->handleEvent(event);
   }
}

// Runs the user-interface calls that were posted (which may post more) until the condition
// holds, within the bound of `waitFor`.
template <class Condition>
bool pumpUntil(Condition condition)
{
   return waitFor([&] {
      Glib::runPendingCalls();
      return condition();
   });
}

// The widgets directly under the root canvas, oldest first.
inline std::vector<Glob*> topLevelWidgets()
{
   std::vector<Glob*> widgets;
   canvas_walk_children(glib_rootcanvas(), [&widgets](Canvas* canvas) {
      if (Glob* glob = canvas_to_glob(canvas))
         widgets.push_back(glob);
   });
   return widgets;
}

// The first widget of the idstring among the top-level widgets and, depth first, their
// children; null for none.
inline Glob* findWidget(const char* idstring)
{
   for (Glob* top : topLevelWidgets())
      if (Glob* found = top->idstring() == LightweightString<char>(idstring) ? top : top->find(idstring))
         return found;
   return nullptr;
}

} // namespace ZbTest
