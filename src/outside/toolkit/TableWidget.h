#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// A table of rows and columns.
class TOOLKIT_API TableWidget : public Glob
{
public:
   explicit TableWidget(const GlobCreationInfo& info);
   ~TableWidget() override;
   static void registerUIThemeParams();
};
