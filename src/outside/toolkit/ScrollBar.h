#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// A scroll bar. The thumb position and the view size are fractions of the whole: the view
// size in [0, 1], the thumb position in [0, 1 - view size]. Orientation 0 horizontal,
// anything else vertical.
class TOOLKIT_API ScrollBar : public Glob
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

private:
   int orientation_ = 1;
   double thumbPos_ = 0.0;
   double viewSize_ = 1.0;
};
