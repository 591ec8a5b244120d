#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/plugins/Surface.h"

// Writing pictures to files.
class MEDIA_API ImageServices
{
public:
   // Writes a surface of 32-bit pixels (blue, green, red, alpha) as the path's extension
   // says (PNG, TIFF, JPEG, BMP, TGA); quality as the OS image manager takes it. 1 when
   // written, 0 when the surface is empty or not of 32-bit pixels or the file cannot be
   // written.
   static int saveSurface(const Zb::Image::Surface& surface, const LightweightString<wchar_t>& path, int quality);
};
