#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// A control with a thumb the left button drags: scroll bars and sliders. A left press on an
// active control goes to `press`, which says whether a drag begins; while it lasts, each move
// goes to `dragTo`, until the button is let go. An inactive control swallows its clicks.
class TOOLKIT_API DragControl : public Glob
{
public:
   int handleEvent(Event& event) override;

protected:
   explicit DragControl(const GlobCreationInfo& info);
   ~DragControl() override;

   // A left press at a point of the control; whether a drag of the thumb begins there.
   virtual bool press(const XY<int>& point) = 0;
   // The pointer, the button still held, moved to a point of the control during a drag.
   virtual void dragTo(const XY<int>& point) = 0;

   bool dragging() const { return dragging_; }
   // The thumb's look: 0 idle or inactive, 1 under the pointer, 2 dragged.
   int thumbState() const;
   // Moves `value` to `to` clamped into [lo, hi], and asks to be drawn again; a NaN is
   // refused. Returns whether it moved.
   bool moveClamped(double& value, double to, double lo, double hi);

private:
   bool dragging_ = false;
};
