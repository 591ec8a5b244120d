#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// A pop-up menu of entries.
class TOOLKIT_API Menu : public Glob
{
public:
   explicit Menu(const GlobCreationInfo& info);
   ~Menu() override;
   static void registerUIThemeParams();
};
