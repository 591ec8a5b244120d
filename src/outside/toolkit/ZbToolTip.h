#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The tool-tip window: shows a widget's context text near the pointer.
class TOOLKIT_API ZbToolTip : public Glob
{
public:
   explicit ZbToolTip(const GlobCreationInfo& info);
   ~ZbToolTip() override;

   static void registerUIThemeParams();
   // Registers the tool-tip's component types.
   static void registerTypes();
};
