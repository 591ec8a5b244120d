/*
 * Paints a vertical gradient into a newly made host image of the requested size. The colours are
 * taken from the palette at each load, and each failure on the way yields an empty pointer.
 */
#include "outside/toolkit/Wallpaper.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"

UifStd::Wallpaper::Wallpaper() = default;

UifStd::Wallpaper::~Wallpaper() = default;

Zb::Ptr<iHostImage> UifStd::Wallpaper::load(const XY<int>& size) const
{
   if (size.x <= 0 || size.y <= 0)
      return Zb::Ptr<iHostImage>();
   Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(size);
   if (!surface)
      return surface;
   const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surface->getPrimitivesRenderer(false);
   if (!renderer)
      return Zb::Ptr<iHostImage>();
   const Palette palette = UifStd::getColourScheme();
   // Shade 3 is 0.26, so the gradient runs from about 0.18 to 0.09; scaled() keeps it opaque.
   RectDescription rect(Zb::Rectangle<int>(0, 0, size.x, size.y), Palette::scaled(palette.window(3), 0.7), 0);
   rect.gradientColour = Palette::scaled(palette.window(3), 0.35);
   rect.isGradient = true;
   renderer->renderMulti(&rect, 1);
   return surface;
}
