#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "project/lobby/ProjectViewBase.h"

// The docked page layout of an open project (window arrangement 1). For now the view of
// the project with its name and a way back to the lobby.
class PROJECT_API FixedLayoutProjectView : public ProjectViewBase
{
public:
   class PROJECT_API InitArgs : public ProjectViewBase::InitArgs
   {
   public:
      InitArgs();
   };

   explicit FixedLayoutProjectView(const InitArgs& args);
   ~FixedLayoutProjectView() override;

   void saveState() override;

   // The size of the root window.
   static XY<int> calcSize();
   static void registerKeybindableCommands();
};
