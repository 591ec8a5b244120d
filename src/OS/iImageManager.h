#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/iHostImage.h"

// Loads and saves image files.
class iImageManager
{
public:
   virtual ~iImageManager() = default;

   // Only PNG and TGA files load; null with a log line otherwise.
   virtual Zb::Ptr<iHostImage> loadImage(const LightweightString<wchar_t>& path) = 0;
   // Writes TIFF, PNG, JPEG, BMP or TGA as the path's extension says; quality 1 to 100 sets the
   // lossy compression quality, any other value leaves the format's default.
   virtual bool saveImage(Zb::Ptr<iHostImage> image, const LightweightString<wchar_t>& path, int quality) = 0;
};
