#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/DragControl.h"

// A scroll bar. The thumb position and the view size are fractions of the whole: the view
// size in [0, 1], the thumb position in [0, 1 - view size]. Orientation 0 horizontal,
// anything else vertical (its thumb at position 0 at the top). A left press on an active
// bar's thumb drags it; a press beside the thumb moves it a view size that way.
class TOOLKIT_API ScrollBar : public DragControl
{
public:
   explicit ScrollBar(const GlobCreationInfo& info, int orientation = 1);
   ~ScrollBar() override;

   int getOrientationValue() const { return orientation_; }
   double getThumbPos() const { return thumbPos_; }
   double getViewSize() const { return viewSize_; }
   // Clamped into [0, 1]; the thumb is pulled back into range.
   void setViewSize(double size);
   // Moves the thumb, clamped into [0, 1 - view size]; a NaN is refused. Returns whether it
   // moved.
   bool changeThumbPos(double position);

   // The track and the thumb.
   void draw() override;

private:
   int orientation_ = 1;
   double thumbPos_ = 0.0;
   double viewSize_ = 1.0;
   // Where along the bar the drag took the thumb, as a fraction of the bar.
   double grip_ = 0.0;
   // A point's place along the bar as a fraction, 0 at the start of the thumb's travel.
   double along(const XY<int>& point) const;
   // The thumb's extent along the bar in pixels from the start (left or top).
   void thumbSpan(int& from, int& to) const;
   // Beside the thumb: a view size that way; on it: a drag.
   bool press(const XY<int>& point) override;
   void dragTo(const XY<int>& point) override;
};
