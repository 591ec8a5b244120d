#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/DragControl.h"

// A slider over a range of values; the value always lies in [minimum, maximum]. Lying (wider
// than high) it runs from the minimum at the left; standing, from the minimum at the bottom.
// A left press or drag on an active slider moves the value to the pointer.
class TOOLKIT_API Slider : public DragControl
{
public:
   explicit Slider(const GlobCreationInfo& info, double minValue = 0.0, double maxValue = 1.0);
   ~Slider() override;

   double getValue() const { return value_; }
   double getMinValue() const { return min_; }
   double getMaxValue() const { return max_; }
   // Sets the range (the two ends in either order) and pulls the value into it.
   void setRange(double minValue, double maxValue);
   // Moves to a value, clamped into the range; a NaN is refused. Returns whether it moved.
   bool changePosition(double value);

   // The groove, filled up to the value, and the thumb at it.
   void draw() override;

private:
   double min_ = 0.0;
   double max_ = 1.0;
   double value_ = 0.0;
   // The value at a point of the slider.
   double valueAt(const XY<int>& point) const;
   // The value goes to the pointer, and follows it while the button is held.
   bool press(const XY<int>& point) override;
   void dragTo(const XY<int>& point) override;
};
