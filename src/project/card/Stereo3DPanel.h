#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/editing/StereoModes.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/StandardPanel.h"

#include <map>
#include <vector>

// Chooses the stereoscopic preview mode of the open project for each shown output target
// (2, 3 and 4), one menu each. A choice stores the modes of every shown target at once.
// Main thread.
class PROJECT_API Stereo3DPanel : public StandardPanel
{
public:
   using Target = eStereoOutputTargets::eStereoOutputTarget;
   using Mode = eStereoModes::eStereoMode;

   // Width 0 (the owner's), three rows and three row gaps high.
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs();
   };

   explicit Stereo3DPanel(const InitArgs& args);
   ~Stereo3DPanel() override;

   static XY<int> calcSize();
   // The modes a target offers, appended in menu order (target 4: replaces the contents by
   // the hardware's modes); nothing for a target without modes.
   static void getModesForOutput(Target target, std::vector<Mode>& modes);
   static UIString getModeText(Mode mode);
   static UIString getTargetTitle(Target target);

   // The menu of a shown target; null for another.
   DropDownMenuButton* getMenu(Target target) const;

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   void createWidgets();
   DropDownMenuButton* createWidgetsForOutput(Target target);

   std::map<Target, DropDownMenuButton*> menus_;
};
