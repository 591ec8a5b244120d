#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"

// A plug-in component that checks the quality of media; found by resource type and a cast.
class PLUGINS_API iQCChecker : public virtual iObject
{
public:
   ~iQCChecker() override;

   virtual bool isActive() = 0;
};
