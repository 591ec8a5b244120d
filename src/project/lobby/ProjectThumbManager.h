#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/Cookie.h"

// The process's project thumbnails: kept in memory once made, made in the background from
// the project's "project.png" or its material when missing.
class PROJECT_API ProjectThumbManager
{
public:
   static ProjectThumbManager& instance();

   // The cached thumbnail (possibly null: none could be made), or null while one is made;
   // the callback then hears the completion on the render queue's thread.
   Zb::Ptr<iHostImage> requestThumb(const Cookie& project, const XY<int>& size,
                                    const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   bool isThumbCached(const Cookie& project) const;

   // A grey copy of an image (the image itself when no copy can be made).
   static Zb::Ptr<iHostImage> makeGreyscale(const Zb::Ptr<iHostImage>& image);
};
