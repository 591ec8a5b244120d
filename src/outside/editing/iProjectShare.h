#pragma once

#include "OS/ZbExport.h"

// The plug-in component (resource type 1000) that shares projects between the users of a
// network project space. Found through the plug-in manager by casting its components.
class EDITING_API iProjectShare
{
public:
   virtual ~iProjectShare();
};
