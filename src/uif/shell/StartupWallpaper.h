#pragma once

#include "OS/PtrFwd.h"
#include "outside/toolkit/iWallpaperProvider.h"

// The start-up wallpaper: the product logo on four coloured bands.
class StartupWallpaper : public iWallpaperProvider
{
public:
   StartupWallpaper();
   ~StartupWallpaper() override;

   // A new image of that size; empty when the logo or the surface cannot be made.
   Zb::Ptr<iHostImage> load(const XY<int>& size) const override;
};
