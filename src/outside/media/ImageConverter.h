#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"

// Conversions of host images.
class MEDIA_API ImageConverter
{
public:
   // A new image of the same size whose pixels are the source's luminance (alpha kept);
   // null when the source is null or its pixels cannot be reached.
   static Zb::Ptr<iHostImage> makeGreyscaleImage(const Zb::Ptr<iHostImage>& source);
};
