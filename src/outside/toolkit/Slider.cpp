#include "outside/toolkit/Slider.h"

#include "outside/toolkit/UifStd.h"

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
   redraw();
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

namespace {

constexpr int kThumb = 10;

} // namespace

double Slider::valueAt(const XY<int>& point) const
{
   const bool lying = width() >= height();
   const int length = (lying ? width() : height()) - kThumb;
   if (length <= 0)
      return min_;
   const double along = double((lying ? point.x : point.y) - kThumb / 2) / double(length);
   return min_ + std::clamp(along, 0.0, 1.0) * (max_ - min_);
}

int Slider::handleEvent(Event& event)
{
   if (event.type_ == eMouseMove && dragging_) {
      if ((event.mouse_.buttons & 1) == 0) {
         dragging_ = false;
         redraw();
         return 0;
      }
      changePosition(valueAt(event.mouse_.local));
      return 1;
   }
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   if (mouse_down_event(event)) {
      dragging_ = true;
      changePosition(valueAt(event.mouse_.local));
      redraw();
      return 1;
   }
   if (mouse_up_event(event)) {
      dragging_ = false;
      redraw();
      return 1;
   }
   return 0;
}

void Slider::draw()
{
   const Palette p = UifStd::getColourScheme();
   const int w = width(), h = height();
   const bool lying = w >= h;
   const double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
   const bool active = isActive();
   const NormalisedRGB fill = active ? p.selectionColour(0) : p.selectionColour(1);
   const NormalisedRGB thumb = p.thumb(!active ? 0 : dragging_ ? 2 : isHovered() ? 1 : 0);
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
