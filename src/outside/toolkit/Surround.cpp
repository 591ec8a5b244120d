/*
 * Draws a plain frame from the surround values copied at construction, taking the palette and the
 * widget's size afresh at each draw.
 */
#include "outside/toolkit/Surround.h"

#include "outside/toolkit/UifStd.h"

#include <algorithm>

Surround::Surround(const WidgetSurround& surround, const GlobCreationInfo& info) : Glob(info), surround_(surround)
{
}

Surround::~Surround() = default;

void Surround::draw()
{
   const Palette palette = UifStd::getColourScheme();
   const double shade = surround_.shade > 0 ? surround_.shade : 1.0;
   const NormalisedRGB colour = Palette::scaled(palette.panelBorder(), shade);
   const int x = std::max(0, surround_.insetX);
   const int y = std::max(0, surround_.insetY);
   // An inset of 5 in a widget 10 wide leaves 0, so nothing is drawn.
   if (width() - 2 * x > 0 && height() - 2 * y > 0)
      drawFrame(x, y, width() - x, height() - y, colour, std::max(1, surround_.size));
}
