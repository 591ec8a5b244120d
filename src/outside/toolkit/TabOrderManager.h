#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/GlobHandle.h"

#include <vector>

class Event;

// The keyboard order of a panel's fields. Tab moves the keyboard focus to the next tab stop
// and Shift-Tab to the previous one, wrapping round; stops that have gone, are hidden or
// are inactive are passed over. User-interface thread only.
class TOOLKIT_API TabOrderManager
{
public:
   // Position that adds stops after the last one.
   static constexpr int kAtEnd = -2;

   // Adds the widget's tab stops (the fields of a SignInWidget, else the widget itself)
   // before the stop at `position`; kAtEnd, or any position outside the list, adds them
   // at the end. A null widget adds nothing.
   void addTabStopsFrom(Glob* glob, int position);
   // Removes the stop at `index`; false when there is none.
   bool removeTabStop(int index);
   void clear() { stops_.clear(); }
   // The stops whose widgets still exist, in order.
   std::vector<Glob*> getTabStops() const;

   // Moves the focus from the stop holding it to the next (or previous) one that can take
   // it; from no stop, to the first (or last). False when no stop can take the focus.
   bool moveFocus(bool forward);
   // A Tab or Shift-Tab key press moves the focus and answers 1 (also when no stop takes
   // it); any other event, or any event while there are no stops, answers 0.
   int handleEvent(const Event& event);

private:
   std::vector<GlobHandle<>> stops_;
};
