#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobHandle.h"
#include "project/lobby/NewProjectDetailsPanel.h"
#include "project/lobby/ProjectChooser.h"
#include "project/lobby/ProjectChooserBase.h"

// The lobby's full-screen project browser: covers the root canvas, neither movable nor
// resizable. For now it shows the simple project chooser of the current project space and
// a "NewProject" button; the project chosen (or made) is handed to the owner's callback as
// a ProjectSelection.
class PROJECT_API FullscreenProjectBrowser : public ProjectChooserBase
{
public:
   class PROJECT_API InitArgs : public ProjectChooserBase::InitArgs
   {
   public:
      explicit InitArgs(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& selectionCallback = {});
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> selectionCallback;
   };

   explicit FullscreenProjectBrowser(const InitArgs& args);
   ~FullscreenProjectBrowser() override;

   // The size of the root canvas.
   static XY<int> calcSize();

   ProjectChooser* getChooser() const { return chooser_; }
   Button* getNewProjectButton() const { return newProject_; }
   NewProjectDetailsPanel* getNewProjectForm() const { return form_.get(); }

protected:
   void handleProjectSpaceChange() override;
   void prepareToRestoreProject(const Cookie& project) override;
   void handleProjectRestoration(const Cookie& project) override;

private:
   int handleChosen(const NotifyMsg& message);
   int showNewProjectForm(const NotifyMsg& message);
   int handleNewProject(const NotifyMsg& message);
   void open(const Zb::ProjectSummary& summary);

   Zb::Ptr<iCallbackBase<int, NotifyMsg>> selectionCallback_;
   ProjectChooser* chooser_ = nullptr;
   Button* newProject_ = nullptr;
   GlobHandle<NewProjectDetailsPanel> form_;
};
