#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/tutorials/Tutorial.h"
#include "project/guide/TutorialSandbox.h"

#include <vector>

// The panel in which a tutorial is authored, opened on a working copy of the tutorial shown
// in a viewer, with the viewer's regions. User-interface thread.
class PROJECT_API TutorialBuilderPanel : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<Tutorial>& tutorial, const std::vector<iActiveRegion::Region>& regions);
      Zb::Ptr<Tutorial> tutorial;
      std::vector<iActiveRegion::Region> regions;
   };

   explicit TutorialBuilderPanel(const InitArgs& args);
   ~TutorialBuilderPanel() override;

   const Zb::Ptr<Tutorial>& getTutorial() const { return tutorial_; }
   const std::vector<iActiveRegion::Region>& getRegions() const { return regions_; }

private:
   Zb::Ptr<Tutorial> tutorial_;
   std::vector<iActiveRegion::Region> regions_;
};
