#pragma once

#include "OS/iImageManager.h"

// The OS object's image files service. Holds no state, so it may be built while OS() is.
class ImageManager : public iImageManager
{
public:
   ImageManager() = default;
   ~ImageManager() override = default;

   Zb::Ptr<iHostImage> loadImage(const LightweightString<wchar_t>& path) override;
   bool saveImage(Zb::Ptr<iHostImage> image, const LightweightString<wchar_t>& path, int quality) override;

   // Writes TIFF, PNG, JPEG or BMP as the path's extension says, not only PNG.
   static bool savePNG(Zb::Ptr<iHostImage> image, const LightweightString<wchar_t>& path, int quality);
};
