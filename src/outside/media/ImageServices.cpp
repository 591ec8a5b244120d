/*
 * Copies a surface's pixels into a new host image and has the OS image manager write that to the
 * path. Refusals and failed writes alike come back as 0.
 */
#include "outside/media/ImageServices.h"

#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/iMemHolder.h"

#include <algorithm>
#include <cstring>

int ImageServices::saveSurface(const Zb::Image::Surface& surface, const LightweightString<wchar_t>& path, int quality)
{
   const Zb::Ptr<iMemHolder> data = surface.valid() ? surface.getDataPtr() : Zb::Ptr<iMemHolder>();
   const uint32_t width = surface.getWidth();
   const uint32_t height = surface.getHeight();
   const size_t rowBytes = surface.getRowBytes();
   // A row must hold four bytes per pixel, and the buffer must hold all rows at full row length,
   // padding included; the copy below relies on both. A width of 64 needs rows of at least 256
   // bytes.
   if (!data || width == 0 || height == 0 || rowBytes < size_t(width) * 4 || data->getUsed() < rowBytes * height)
      return 0;
   const Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(XY<int>(int(width), int(height)));
   if (!image)
      return 0;
   {
      const Zb::Ptr<iPixelGuard> pixels = image->lock();
      if (!pixels)
         return 0;
      const auto* from = static_cast<const uint8_t*>(data->getBuffer());
      auto* to = static_cast<uint8_t*>(pixels->getPixels());
      // The two row lengths may differ, so rows are copied one by one and never past the end of
      // the image's own row.
      const size_t copy = std::min<size_t>(size_t(width) * 4, size_t(pixels->getStride()));
      for (uint32_t row = 0; row < height; ++row)
         std::memcpy(to + size_t(row) * size_t(pixels->getStride()), from + row * rowBytes, copy);
   }
   return OS()->imageManager()->saveImage(image, path, quality) ? 1 : 0;
}
