/*
 * Turns a host image into a grey one of equal size, leaving the source untouched. Cairo first
 * copies the source pixels into a new surface, then a second pass over that copy overwrites the
 * colour channels in place. The cairo surfaces borrow the memory of the two pixel guards, so both
 * guards must outlive them.
 */
#include "outside/media/ImageConverter.h"

#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"

#include <cairo.h>
#include <cstdint>

Zb::Ptr<iHostImage> ImageConverter::makeGreyscaleImage(const Zb::Ptr<iHostImage>& source)
{
   if (!source)
      return {};
   const XY<int> size = source->getSize();
   Zb::Ptr<iHostImage> grey = OS()->mediaServices()->createHostSurface(size);
   if (!grey)
      return {};
   Zb::Ptr<iPixelGuard> from = source->lock();
   Zb::Ptr<iPixelGuard> to = grey->lock();
   if (!from || !to)
      return {};
   // Copy through cairo, then put each pixel's luminance in its colour channels; the pixels
   // are premultiplied or not alike in both, so the weighted sum stays in range.
   cairo_surface_t* target = cairo_image_surface_create_for_data(static_cast<unsigned char*>(to->getPixels()),
                                                                 CAIRO_FORMAT_ARGB32, size.x, size.y, to->getStride());
   cairo_surface_t* origin = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(const_cast<void*>(static_cast<const iPixelGuard&>(*from).getPixels())), CAIRO_FORMAT_ARGB32,
      size.x, size.y, from->getStride());
   cairo_t* cr = cairo_create(target);
   // SOURCE replaces the target's pixels, alpha included; the default operator would blend with
   // whatever the new surface held.
   cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
   cairo_set_source_surface(cr, origin, 0, 0);
   cairo_paint(cr);
   cairo_destroy(cr);
   // Cairo must finish its pending drawing before the loop below touches the same memory directly.
   cairo_surface_flush(target);
   cairo_surface_destroy(origin);
   cairo_surface_destroy(target);
   auto* row = static_cast<uint8_t*>(to->getPixels());
   for (int y = 0; y < size.y; ++y, row += to->getStride()) {
      for (int x = 0; x < size.x; ++x) {
         uint8_t* px = row + 4 * x; // blue, green, red, alpha
         // The weights add up to 256 and 128 rounds, so white stays 255 and pure red (255) gives
         // 19763 >> 8 = 77.
         const auto luma = static_cast<uint8_t>((29 * px[0] + 150 * px[1] + 77 * px[2] + 128) >> 8);
         px[0] = px[1] = px[2] = luma;
      }
   }
   grey->setAlphaIsPreMultiplied(source->isAlphaPreMultiplied());
   return grey;
}
