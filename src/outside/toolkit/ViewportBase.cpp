/*
 * Draws a surface centred in an area and reports where it went. showImage() drives the work:
 * toImage() wraps or copies the surface into something a renderer accepts, calcImageRect() places
 * it, and addOverlays() then receives the resulting rectangle. The size and scaling mode are read
 * at each draw, so a change by a setter shows at the next showImage().
 */
#include "outside/toolkit/ViewportBase.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ViewportBase::ViewportBase() = default;

ViewportBase::~ViewportBase() = default;

void ViewportBase::addOverlays(Zb::Ptr<iGraphicPrimitivesRenderer>, const Zb::Rectangle<int>&,
                               const Zb::Ptr<EffectContextRep>*)
{
}

Zb::Rectangle<int> ViewportBase::calcImageRect(const XY<int>& image, const XY<int>& area, bool scaleToFit)
{
   // Also keeps the divisions below from dividing by zero.
   if (image.x <= 0 || image.y <= 0 || area.x <= 0 || area.y <= 0)
      return Zb::Rectangle<int>(0, 0, 0, 0);
   int width = image.x, height = image.y;
   if (scaleToFit) {
      // The smaller ratio makes both sides fit: 1920 by 1080 in 800 by 800 becomes 800 by 450,
      // placed at (0, 175).
      const double scale = std::min(double(area.x) / image.x, double(area.y) / image.y);
      // A very thin picture keeps at least one pixel: 1000 by 1 scaled by 0.1 would otherwise
      // round to height 0.
      width = std::max(1, int(std::lround(image.x * scale)));
      height = std::max(1, int(std::lround(image.y * scale)));
   }
   // An unscaled picture larger than the area gets a negative origin and overhangs both sides:
   // width 1000 in 800 starts at -100.
   const int x = (area.x - width) / 2;
   const int y = (area.y - height) / 2;
   return Zb::Rectangle<int>(x, y, x + width, y + height);
}

Zb::Ptr<iImageBase> ViewportBase::toImage(const Zb::Image::Surface& surface)
{
   if (!surface.valid())
      return {};
   // A GPU surface is wrapped without copying its pixels.
   if (Zb::Ptr<iGPUImage> gpu = surface.getGPUSurface())
      return Zb::Ptr<iImageBase>(gpu);
   const Zb::Ptr<Zb::Image::SurfaceDataRep> rep = surface.getDataRep();
   const uint8_t* source = rep ? static_cast<const uint8_t*>(rep->getBuffer()) : nullptr;
   const uint32_t width = surface.getWidth(), height = surface.getHeight(), rowBytes = surface.getRowBytes();
   // Each row must hold four bytes per pixel, since the copy below reads that many from it.
   if (!source || rowBytes < width * 4)
      return {};
   const Zb::Ptr<iHostImage> host = OS()->mediaServices()->createHostSurface(XY<int>(int(width), int(height)));
   const Zb::Ptr<iPixelGuard> pixels = host ? host->lock() : Zb::Ptr<iPixelGuard>();
   if (!pixels || !pixels->getPixels())
      return {};
   auto* target = static_cast<uint8_t*>(pixels->getPixels());
   const size_t stride = size_t(pixels->getStride());
   // Rows are copied one at a time because the source and the host image may pad them differently.
   for (uint32_t row = 0; row < height; ++row)
      std::memcpy(target + row * stride, source + size_t(row) * rowBytes, size_t(width) * 4);
   return Zb::Ptr<iImageBase>(host);
}

void ViewportBase::showImage(Zb::Ptr<iGraphicPrimitivesRenderer> renderer, const Zb::Image::Surface& surface,
                             Zb::Image::Polarity, const Zb::Ptr<EffectContextRep>* context)
{
   if (!renderer)
      return;
   Zb::Rectangle<int> rect(0, 0, 0, 0);
   if (const Zb::Ptr<iImageBase> image = toImage(surface)) {
      const XY<int> imageSize(int(surface.getWidth()), int(surface.getHeight()));
      rect = calcImageRect(imageSize, size_, scaleToFit_);
      ImageDescription description(image, XY<int>(rect.x0, rect.y0), false);
      description.source = Zb::Rectangle<int>(0, 0, imageSize.x, imageSize.y);
      description.destination = rect;
      renderer->renderMulti(&description, 1);
   }
   // Overlays are drawn even without a picture, and then receive the empty rectangle.
   addOverlays(renderer, rect, context);
}
