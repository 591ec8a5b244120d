#include "outside/toolkit/Slider.h"

#include <algorithm>
#include <cmath>

Slider::Slider(const GlobCreationInfo& info, double minValue, double maxValue) : Glob(info)
{
   setRange(minValue, maxValue);
   value_ = min_;
}

Slider::~Slider() = default;

void Slider::setRange(double minValue, double maxValue)
{
   if (std::isnan(minValue) || std::isnan(maxValue))
      return;
   min_ = std::min(minValue, maxValue);
   max_ = std::max(minValue, maxValue);
   value_ = std::clamp(value_, min_, max_);
}

bool Slider::changePosition(double value)
{
   if (std::isnan(value))
      return false;
   const double v = std::clamp(value, min_, max_);
   if (v == value_)
      return false;
   value_ = v;
   redraw();
   return true;
}
