#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "project/lobby/ProjectSelection.h"
#include "project/lobby/ProjectViewBase.h"

// The floating windows of an open project, arranged in rooms (every window arrangement but
// 1). For now the project's name and a button that runs "BackToLobby".
class PROJECT_API FloatingLayoutProjectView : public ProjectViewBase
{
public:
   class PROJECT_API InitArgs : public ProjectViewBase::InitArgs
   {
   public:
      // The selection's room path picks the room (empty: the view picks one).
      explicit InitArgs(const Zb::Ptr<ProjectSelection>& selection);
      Zb::Ptr<ProjectSelection> selection;
   };

   explicit FloatingLayoutProjectView(const InitArgs& args);
   ~FloatingLayoutProjectView() override;

   void saveState() override;
   const Zb::Ptr<ProjectSelection>& getSelection() const { return selection_; }

   static void registerKeybindableCommands();
   static void registerUITypes();

   // The project label (the name "ProjectName" and the card's button "ProjectSettings")
   // and the button "BackToLobby" in view.
   static void addProjectWidgets(Glob* view);

private:
   Zb::Ptr<ProjectSelection> selection_;
};
