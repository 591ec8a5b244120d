/*
 * Turns left-button events into press, drag and release for a control with a thumb. The subclass's
 * press decides whether dragging_ is set, and moves reach dragTo while it stays set.
 */
#include "outside/toolkit/DragControl.h"

#include <algorithm>
#include <cmath>

DragControl::DragControl(const GlobCreationInfo& info) : Glob(info)
{
}

DragControl::~DragControl() = default;

int DragControl::thumbState() const
{
   return !isActive() ? 0 : dragging_ ? 2 : isHovered() ? 1 : 0;
}

bool DragControl::moveClamped(double& value, double to, double lo, double hi)
{
   // A NaN would pass through std::clamp unchanged and end up in value.
   if (std::isnan(to))
      return false;
   const double v = std::clamp(to, lo, hi);
   if (v == value)
      return false;
   value = v;
   redraw();
   return true;
}

int DragControl::handleEvent(Event& event)
{
   if (event.type_ == eMouseMove && dragging_) {
      // A move without the left button means its release never arrived here, so the drag ends now.
      if ((event.mouse_.buttons & 1) == 0) {
         dragging_ = false;
         redraw();
         return 0;
      }
      dragTo(event.mouse_.local);
      return 1;
   }
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   if (mouse_down_event(event)) {
      if (press(event.mouse_.local)) {
         dragging_ = true;
         redraw();
      }
      return 1;
   }
   if (mouse_up_event(event)) {
      dragging_ = false;
      redraw();
      return 1;
   }
   return 0;
}
