#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The view of an open project (fixed layout or floating rooms).
class PROJECT_API ProjectViewBase : public Glob
{
public:
   explicit ProjectViewBase(const GlobCreationInfo& info);
   ~ProjectViewBase() override;

   // Saves the view's window layout.
   virtual void saveState();

   // Whether the editor may be left now: false when a widget refuses to be destroyed for
   // the exit (canBeDestroyed(1)); true otherwise.
   static bool isProjectExitAllowed();
};
