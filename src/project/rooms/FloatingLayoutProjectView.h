#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "project/lobby/ProjectSelection.h"
#include "outside/toolkit/GlobHandle.h"
#include "project/lobby/ProjectViewBase.h"

#include <array>

// The floating windows of an open project, arranged in rooms (every window arrangement but
// 1). For now the project's name and a button that runs "BackToLobby". The view itself is an
// empty, invisible panel (0 x 0): its title widgets stand on the root canvas, and go with it.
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

   // The project label (its button "BackToLobby" and the card's button "ProjectSettings"),
   // a child of parent (the root canvas when null) from its (x, y) down; the label, then its
   // lobby button.
   static std::array<Glob*, 2> addProjectWidgets(Glob* parent, int x = 0, int y = 0);

private:
   Zb::Ptr<ProjectSelection> selection_;
   // The title widgets, owned: deleted with the view.
   GlobHandle<Glob> label_;
};
