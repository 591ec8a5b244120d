#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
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
   // The sequence the record machine shows when nothing else is known: the first non-empty
   // sequence of the project in its bin's order (the last when all are empty), leaving out the
   // clipboard; a new empty sequence when the project has none.
   static EditPtr getInitialSequence();
};
