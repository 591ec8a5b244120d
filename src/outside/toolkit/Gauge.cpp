/*
 * Draws a two-colour bar with optional text. Each setter stores its value and asks for a redraw,
 * and drawBackground works out the split from the stored measure and the current width.
 */
#include "outside/toolkit/Gauge.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"

#include <algorithm>
#include <cmath>

Gauge::Gauge(const InitArgs& args) : Glob(args)
{
}

Gauge::~Gauge() = default;

void Gauge::setMeasure(double measure)
{
   // NaN reads as empty rather than reaching the drawing as an undefined width.
   const double clamped = std::isnan(measure) ? 0.0 : std::clamp(measure, 0.0, 1.0);
   // Compares the clamped value, so going from 1.0 to 1.7 causes no redraw.
   if (clamped == measure_)
      return;
   measure_ = clamped;
   redraw();
}

void Gauge::setTextColour(const NormalisedRGB& colour)
{
   textColour_ = colour;
   redraw();
}

void Gauge::setText(const LightweightString<wchar_t>& text)
{
   text_ = text;
   redraw();
}

void Gauge::setCols(const NormalisedRGB& fill, const NormalisedRGB& background)
{
   col1_ = fill;
   col2_ = background;
   redraw();
}

void Gauge::draw()
{
   drawBackground();
}

void Gauge::drawBackground()
{
   const int w = width();
   const int h = height();
   // Rounds down: width 200 at 0.336 gives 67. Both fills share this edge, so they neither overlap
   // nor leave a gap.
   const int split = int(double(w) * measure_);
   if (split > 0)
      fillRect(0, 0, split, h, col1_);
   if (split < w)
      fillRect(split, 0, w, h, col2_);
   if (!text_.empty()) {
      const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
      drawText(text_, w / 2, getFontYOffset(h, font), font, textColour_, 2, 1, 1);
   }
}
