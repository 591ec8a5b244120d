/*
 * Paints a wallpaper of the requested size in one pass: horizontal bands first, then the logo over
 * them. The measures come from the toolkit's row height, gap and indent and from the logo's
 * height, so the top band grows with the logo.
 */
#include "uif/shell/StartupWallpaper.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

StartupWallpaper::StartupWallpaper() = default;

StartupWallpaper::~StartupWallpaper() = default;

Zb::Ptr<iHostImage> StartupWallpaper::load(const XY<int>& size) const
{
   const Zb::Ptr<iHostImage> logo = IconCache::instance()->getIcon(getIconPath(L"logo.png"), 0);
   if (!logo)
      return Zb::Ptr<iHostImage>();
   Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(size);
   if (!surface)
      return Zb::Ptr<iHostImage>();
   const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surface->getPrimitivesRenderer(false);
   // A surface without a renderer is returned as it is, with neither bands nor logo.
   if (!renderer)
      return surface;

   const Palette palette = UifStd::getColourScheme();
   const int R = UifStd::getRowHeight();
   const int G = UifStd::getWidgetGap();
   const int I = UifStd::getIndentWidth();
   const int L = logo->getSize().y;
   // The top band holds the logo with room around it: with R 20, G 4 and a logo 100 high, it ends
   // at 148, while the logo covers 20 to 120.
   const int B = 2 * R + 2 * G + L;
   const NormalisedRGB black(0.0f, 0.0f, 0.0f, 1.0f);
   // Bands run top-down and stop at the surface's bottom; one that starts below it is not
   // drawn (a reversed rectangle would otherwise cover the bands above).
   auto band = [&](int top, int bottom, const NormalisedRGB& colour) {
      bottom = std::min(bottom, size.y);
      if (top >= bottom)
         return;
      RectDescription rect(Zb::Rectangle<int>(0, top, size.x, bottom), colour, 0);
      rect.gradientColour = black;
      renderer->renderMulti(&rect, 1);
   };
   band(0, B, Palette::scaled(palette.window(3), 0.8));
   band(B, B + I, palette.window(5));
   band(B + I, B + 2 * I, palette.window(1));
   // The last band takes whatever height is left; on a surface too short for it, band draws
   // nothing.
   band(B + 2 * I, size.y, palette.window(3));

   const ImageDescription image(Zb::Ptr<iImageBase>(logo), XY<int>(2 * R, R), true);
   renderer->renderMulti(&image, 1);
   return surface;
}
