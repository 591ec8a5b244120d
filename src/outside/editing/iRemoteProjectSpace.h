#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"
#include "outside/utility/Cookie.h"
#include "OS/LightweightString.h"

#include <vector>

// The plug-in component (resource type 1000) that keeps the projects of a project space on
// a media-repository server. Found through the plug-in manager by casting its components.
class EDITING_API iRemoteProjectSpace
{
public:
   virtual ~iRemoteProjectSpace();

   // Whether the local copy of a project matches the server's.
   virtual bool isSyncedProject(const Cookie&) { return true; }
   // The server's picture of a project; null when it has none.
   virtual Zb::Ptr<iHostImage> getThumbnail(const Cookie&) { return {}; }
   // Where the server keeps files of a local item's material (flags: the space's); empty
   // when it keeps none or the item is unknown to it.
   virtual std::vector<LightweightString<wchar_t>> getFileLocations(const Cookie&, int) { return {}; }
};
