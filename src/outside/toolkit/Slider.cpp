/*
 * Maps pointer positions to values and values back to the thumb's place, along the longer side of
 * the widget. A press or drag goes through valueAt to changePosition, which keeps the value within
 * the range; draw then makes the reverse calculation. Both directions inset the travel by half a
 * thumb at each end, so a change to one must be made in the other.
 */
#include "outside/toolkit/Slider.h"

#include "outside/toolkit/UifStd.h"

#include <algorithm>
#include <cmath>

Slider::Slider(const GlobCreationInfo& info, double minValue, double maxValue) : DragControl(info)
{
   setRange(minValue, maxValue);
   // setRange only clamps the initial 0, so a range of -5 to 5 would otherwise start in the
   // middle.
   value_ = min_;
}

Slider::~Slider() = default;

void Slider::setRange(double minValue, double maxValue)
{
   // A NaN at either end leaves the old range and value untouched, since min, max and clamp cannot
   // order it.
   if (std::isnan(minValue) || std::isnan(maxValue))
      return;
   min_ = std::min(minValue, maxValue);
   max_ = std::max(minValue, maxValue);
   value_ = std::clamp(value_, min_, max_);
   redraw();
}

bool Slider::changePosition(double value)
{
   return moveClamped(value_, value, min_, max_);
}

namespace {

constexpr int kThumb = 10;

} // namespace

double Slider::valueAt(const XY<int>& point) const
{
   const bool lying = width() >= height();
   // The thumb's centre travels the length less one thumb. At a width of 110 that is 100 pixels,
   // so x = 30 gives (30 - 5) / 100, a quarter of the range.
   const int length = (lying ? width() : height()) - kThumb;
   if (length <= 0)
      return min_;
   const double along = double((lying ? point.x : point.y) - kThumb / 2) / double(length);
   return min_ + std::clamp(along, 0.0, 1.0) * (max_ - min_);
}

bool Slider::press(const XY<int>& point)
{
   changePosition(valueAt(point));
   return true;
}

void Slider::dragTo(const XY<int>& point)
{
   changePosition(valueAt(point));
}

void Slider::draw()
{
   const Palette p = UifStd::getColourScheme();
   const int w = width(), h = height();
   const bool lying = w >= h;
   // A range of one single value would divide by zero; its thumb rests at the start.
   const double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
   const bool active = isActive();
   const NormalisedRGB fill = active ? p.selectionColour(0) : p.selectionColour(1);
   const NormalisedRGB thumb = p.thumb(thumbState());
   if (lying) {
      const int at = kThumb / 2 + int(f * double(w - kThumb));
      const int cy = h / 2;
      fillRect(kThumb / 2, cy - 2, w - kThumb / 2, cy + 2, p.track());
      drawFrame(kThumb / 2, cy - 2, w - kThumb / 2, cy + 2, p.controlEdge(), 1);
      fillRect(kThumb / 2 + 1, cy - 1, at, cy + 1, fill);
      fillRect(at - kThumb / 2, 1, at + kThumb / 2, h - 1, thumb);
      drawFrame(at - kThumb / 2, 1, at + kThumb / 2, h - 1, p.controlEdge(), 1);
   } else {
      const int at = kThumb / 2 + int(f * double(h - kThumb));
      const int cx = w / 2;
      fillRect(cx - 2, kThumb / 2, cx + 2, h - kThumb / 2, p.track());
      drawFrame(cx - 2, kThumb / 2, cx + 2, h - kThumb / 2, p.controlEdge(), 1);
      fillRect(cx - 1, kThumb / 2 + 1, cx + 1, at, fill);
      fillRect(1, at - kThumb / 2, w - 1, at + kThumb / 2, thumb);
      drawFrame(1, at - kThumb / 2, w - 1, at + kThumb / 2, p.controlEdge(), 1);
   }
}
