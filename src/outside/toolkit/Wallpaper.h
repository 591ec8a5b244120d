#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/iWallpaperProvider.h"

// The background of the floating arrangement behind a room's windows: the colour scheme's
// window colour, darkening from the top towards the bottom.
class TOOLKIT_API UifStd::Wallpaper : public iWallpaperProvider
{
public:
   Wallpaper();
   ~Wallpaper() override;

   // A new image of that size; empty when no surface can be made.
   Zb::Ptr<iHostImage> load(const XY<int>& size) const override;
};
