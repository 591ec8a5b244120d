#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "project/guide/TutorialsManager.h"

// The panel that plays a tutorial to the user.
class PROJECT_API TutorialViewerPanel : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(const Zb::Ptr<Tutorial>& tutorial);
      Zb::Ptr<Tutorial> tutorial;
   };

   explicit TutorialViewerPanel(const InitArgs& args);
   ~TutorialViewerPanel() override;

   const Zb::Ptr<Tutorial>& getTutorial() const { return tutorial_; }

   // Creator of "TutorialViewerPanel": the centred viewer of the record's "TutorialID";
   // null when the store has no such tutorial.
   static Glob* create(GlobCreationInfo* info);

private:
   Zb::Ptr<Tutorial> tutorial_;
};
