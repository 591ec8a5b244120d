/*
 * Keeps a thumb position and a view size as fractions and turns them into pixels for drawing and
 * hit tests. A press beside the thumb pages it, while a press on it records a grip that later drag
 * steps subtract. Both move the thumb through the same clamped setter, and drawing and pressing
 * share one span computation, so the thumb is hit where it is painted.
 */
#include "outside/toolkit/ScrollBar.h"

#include "outside/toolkit/UifStd.h"

#include <algorithm>
#include <cmath>

ScrollBar::ScrollBar(const GlobCreationInfo& info, int orientation) : DragControl(info), orientation_(orientation)
{
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::setViewSize(double size)
{
   if (std::isnan(size))
      return;
   viewSize_ = std::clamp(size, 0.0, 1.0);
   // A larger view leaves less travel: a thumb at 0.75 falls back to 0.5 when the view grows to
   // 0.5.
   thumbPos_ = std::clamp(thumbPos_, 0.0, 1.0 - viewSize_);
   redraw();
}

bool ScrollBar::changeThumbPos(double position)
{
   return moveClamped(thumbPos_, position, 0.0, 1.0 - viewSize_);
}

namespace {

// The thumb is never shorter than this, however small the view.
constexpr int kMinThumb = 12;

} // namespace

void ScrollBar::thumbSpan(int& from, int& to) const
{
   const int length = orientation_ == 0 ? width() : height();
   const int thumb = std::min(length, std::max(kMinThumb, int(viewSize_ * length)));
   const double room = 1.0 - viewSize_;
   // Scaling by the free travel keeps a minimum-size thumb inside the bar: length 200 and view
   // 0.02 give a 12 pixel thumb whose last position starts at 188.
   from = room > 0 ? int((thumbPos_ / room) * (length - thumb)) : 0;
   to = from + thumb;
}

double ScrollBar::along(const XY<int>& point) const
{
   const int length = orientation_ == 0 ? width() : height();
   const int offset = orientation_ == 0 ? point.x : height() - point.y;
   return length > 0 ? double(offset) / double(length) : 0.0;
}

bool ScrollBar::press(const XY<int>& point)
{
   int from = 0, to = 0;
   thumbSpan(from, to);
   const int length = orientation_ == 0 ? width() : height();
   const int at = int(along(point) * length);
   if (at < from) {
      changeThumbPos(thumbPos_ - viewSize_);
      return false;
   }
   if (at >= to) {
      changeThumbPos(thumbPos_ + viewSize_);
      return false;
   }
   grip_ = along(point) - thumbPos_;
   return true;
}

void ScrollBar::dragTo(const XY<int>& point)
{
   changeThumbPos(along(point) - grip_);
}

void ScrollBar::draw()
{
   const Palette p = UifStd::getColourScheme();
   const int w = width(), h = height();
   fillRect(0, 0, w, h, p.track());
   if (viewSize_ >= 1.0)
      return; // everything in view: no thumb
   int from = 0, to = 0;
   thumbSpan(from, to);
   const NormalisedRGB thumb = p.thumb(thumbState());
   if (orientation_ == 0) {
      fillRect(from + 1, 2, to - 1, h - 2, thumb);
   } else {
      // The span counts from the top while y runs up, hence the flip.
      fillRect(2, h - to + 1, w - 2, h - from - 1, thumb);
   }
}
