#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"

// The picture a view shows at its current time. Here every view shows a test frame: colour
// bars, 64 x 36 pixels (a size given other than 0 x 0 is used instead).
class MEDIA_API SourceImageGrabber
{
public:
   // view: the view (any counted object; null gives no image); mode: the engine's grab mode.
   static Zb::Ptr<iHostImage> grabImage(const Zb::Ptr<iObject>& view, int mode, const XY<int>& size);
};

// Image files through the OS layer's image manager.
class MEDIA_API ImageServices
{
public:
   // Writes the image as the path's extension says; 1 on success, 0 on failure.
   static int saveImage(const Zb::Ptr<iHostImage>& image, const LightweightString<wchar_t>& path, int quality);
   // The image file decoded into host memory; null when it cannot be read.
   static Zb::Ptr<iHostImage> loadImage(const LightweightString<wchar_t>& path);
};
