#pragma once

#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/iObject.h"

class iHostImage;

// What the root window shows behind the widgets: the toolkit asks for an image of the
// window's size; an empty answer leaves the background plain.
class iWallpaperProvider : public iObject
{
public:
   ~iWallpaperProvider() override = default;
   virtual Zb::Ptr<iHostImage> load(const XY<int>& size) const = 0;
};
