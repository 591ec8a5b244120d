#include "outside/toolkit/ScrollBar.h"

#include <algorithm>
#include <cmath>

ScrollBar::ScrollBar(const GlobCreationInfo& info, int orientation) : Glob(info), orientation_(orientation)
{
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::setViewSize(double size)
{
   if (std::isnan(size))
      return;
   viewSize_ = std::clamp(size, 0.0, 1.0);
   thumbPos_ = std::clamp(thumbPos_, 0.0, 1.0 - viewSize_);
}

bool ScrollBar::changeThumbPos(double position)
{
   if (std::isnan(position))
      return false;
   const double p = std::clamp(position, 0.0, 1.0 - viewSize_);
   if (p == thumbPos_)
      return false;
   thumbPos_ = p;
   redraw();
   return true;
}
