#pragma once

#include "OS/ZbExport.h"

// The plug-in component (resource type 1000) that keeps the projects of a project space on
// a media-repository server. Found through the plug-in manager by casting its components.
class EDITING_API iRemoteProjectSpace
{
public:
   virtual ~iRemoteProjectSpace();
};
