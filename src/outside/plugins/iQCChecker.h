#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

// A plug-in component that checks the quality of media; found by resource type and a cast.
class PLUGINS_API iQCChecker : public virtual iObject
{
public:
   ~iQCChecker() override;

   virtual bool isActive() = 0;
};
