#include "outside/toolkit/ScrollBar.h"

#include "outside/toolkit/UifStd.h"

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
   redraw();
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

namespace {

// The thumb is never shorter than this, however small the view.
constexpr int kMinThumb = 12;

} // namespace

void ScrollBar::thumbSpan(int& from, int& to) const
{
   const int length = orientation_ == 0 ? width() : height();
   const int thumb = std::min(length, std::max(kMinThumb, int(viewSize_ * length)));
   const double room = 1.0 - viewSize_;
   from = room > 0 ? int((thumbPos_ / room) * (length - thumb)) : 0;
   to = from + thumb;
}

double ScrollBar::along(const XY<int>& point) const
{
   const int length = orientation_ == 0 ? width() : height();
   const int offset = orientation_ == 0 ? point.x : height() - point.y;
   return length > 0 ? double(offset) / double(length) : 0.0;
}

int ScrollBar::handleEvent(Event& event)
{
   if (event.type_ == eMouseMove && dragging_) {
      if ((event.mouse_.buttons & 1) == 0) {
         dragging_ = false;
         redraw();
         return 0;
      }
      changeThumbPos(along(event.mouse_.local) - grip_);
      return 1;
   }
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   if (mouse_down_event(event)) {
      int from = 0, to = 0;
      thumbSpan(from, to);
      const int length = orientation_ == 0 ? width() : height();
      const int at = int(along(event.mouse_.local) * length);
      if (at < from)
         changeThumbPos(thumbPos_ - viewSize_);
      else if (at >= to)
         changeThumbPos(thumbPos_ + viewSize_);
      else {
         dragging_ = true;
         grip_ = along(event.mouse_.local) - thumbPos_;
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

void ScrollBar::draw()
{
   const Palette p = UifStd::getColourScheme();
   const int w = width(), h = height();
   fillRect(0, 0, w, h, p.track());
   if (viewSize_ >= 1.0)
      return; // everything in view: no thumb
   int from = 0, to = 0;
   thumbSpan(from, to);
   const NormalisedRGB thumb = p.thumb(!isActive() ? 0 : dragging_ ? 2 : isHovered() ? 1 : 0);
   if (orientation_ == 0) {
      fillRect(from + 1, 2, to - 1, h - 2, thumb);
   } else {
      fillRect(2, h - to + 1, w - 2, h - from - 1, thumb);
   }
}
