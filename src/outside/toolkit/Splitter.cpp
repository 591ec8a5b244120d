#include "outside/toolkit/Splitter.h"

#include "outside/toolkit/UifStd.h"

Splitter::Splitter(const GlobCreationInfo& info) : Glob(info)
{
}

Splitter::~Splitter() = default;

int Splitter::calcThickness()
{
   return 2 * UifStd::getWidgetGap();
}

void Splitter::draw()
{
   const Palette p = UifStd::getColourScheme();
   const int w = width(), h = height();
   fillRect(0, 0, w, h, isHovered() ? p.buttonFace(1) : p.window(3));
   // Three short ridges across the bar, in its middle.
   const bool lying = w >= h;
   const NormalisedRGB ridge = p.thumb(0);
   for (int i = -1; i <= 1; ++i) {
      if (lying)
         fillRect(w / 2 + i * 4, 1, w / 2 + i * 4 + 1, h - 1, ridge);
      else
         fillRect(1, h / 2 + i * 4, w - 1, h / 2 + i * 4 + 1, ridge);
   }
}
