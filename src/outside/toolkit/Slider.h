#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// A slider over a range of values; the value always lies in [minimum, maximum].
class TOOLKIT_API Slider : public Glob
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

private:
   double min_ = 0.0;
   double max_ = 1.0;
   double value_ = 0.0;
};
