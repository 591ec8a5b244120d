/*
 * Paints colour bars into a new host image for a view, whatever the view is, and passes image
 * files to and from the OS image manager. The two classes share no state.
 */
#include "outside/media/SourceImageGrabber.h"

#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"

#include <cstdint>
#include <cstring>

Zb::Ptr<iHostImage> SourceImageGrabber::grabImage(const Zb::Ptr<iObject>& view, int, const XY<int>& size)
{
   if (!view)
      return {};
   // Both sides must be positive for the size to count, so 100 x 0 also gives 64 x 36.
   const XY<int> made = size.x > 0 && size.y > 0 ? size : XY<int>(64, 36);
   Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(made);
   if (!image)
      return {};
   Zb::Ptr<iPixelGuard> pixels = image->lock();
   if (!pixels)
      return {};
   // Eight bars: white, yellow, cyan, green, magenta, red, blue, black (BGRA in memory).
   static const uint32_t bars[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                    0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
   auto* base = static_cast<uint8_t*>(pixels->getPixels());
   for (int y = 0; y < made.y; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(base + y * pixels->getStride());
      for (int x = 0; x < made.x; ++x)
         row[x] = bars[x * 8 / made.x];
   }
   return image;
}

int ImageServices::saveImage(const Zb::Ptr<iHostImage>& image, const LightweightString<wchar_t>& path, int quality)
{
   if (!image || path.empty())
      return 0;
   return OS()->imageManager()->saveImage(image, path, quality) ? 1 : 0;
}

Zb::Ptr<iHostImage> ImageServices::loadImage(const LightweightString<wchar_t>& path)
{
   if (path.empty())
      return {};
   return OS()->imageManager()->loadImage(path);
}
