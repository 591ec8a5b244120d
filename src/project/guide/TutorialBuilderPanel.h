#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/tutorials/Tutorial.h"
#include "project/guide/TutorialSandbox.h"

#include <map>
#include <vector>

class Event;
class TabbedDialogue;
class VerticalScrollingBase;

// The panel in which a tutorial is authored, opened on a working copy of the tutorial shown
// in a viewer, with the viewer's regions: under the "Phases" tab (shown first) one editor per
// phase in a list and an add button for the four kinds of phase, under "Components" a line per
// sandbox widget of the tutorial, and a menu over the panel (right click) that deletes the phase under
// the pointer or saves the tutorial. Phases added and deleted change the copy at once; only
// the save item reaches the store. A save the store refuses is shown to the user and leaves
// the stored file as it was. User-interface thread.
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
   TabbedDialogue* getTabs() const { return tabs_; }
   VerticalScrollingBase* getPhaseList() const { return list_; }
   // The components tab's list: a line per sandbox widget of the tutorial.
   VerticalScrollingBase* getComponentList() const { return components_; }
   DropDownButtonEx<MenuGlob>* getAddButton() const { return add_; }
   // The editor of a phase; null for a phase without one.
   Glob* getEditor(const Zb::Ptr<Tutorial::Phase>& phase) const;

   void setCurrentTutorial(const Zb::Ptr<Tutorial>& tutorial);
   void addWidgetForPhase(const Zb::Ptr<Tutorial::Phase>& phase);
   void addPhase(const Zb::Ptr<Tutorial::Phase>& phase);
   int addMessage(const NotifyMsg& msg);
   int addPause(const NotifyMsg& msg);
   int addEvent(const NotifyMsg& msg);
   int addPointerMove(const NotifyMsg& msg);

   // Fills the menu for a right click (event) over the panel: over a phase editor, the one
   // item that deletes its phase; elsewhere, the tutorial's name as title and the save item.
   void reviewMenu(MenuGlob& menu, const Event* event);
   // Opens the panel's menu at the event's position; the menu, which goes when an item is
   // chosen.
   MenuGlob* openMenu(const Event& event);
   int handleDelete(const NotifyMsg& msg);
   int handleSave(const NotifyMsg& msg);

   int handleEvent(Event& event) override;

protected:
   void resized() override;

private:
   void relayList();
   // Shows the page of a tab: the phase list and the add button, or the components.
   void showTab(unsigned short index);

   // Phases by the identity of the phase object.
   struct ByObject
   {
      bool operator()(const Zb::Ptr<Tutorial::Phase>& a, const Zb::Ptr<Tutorial::Phase>& b) const
      {
         return a.get() < b.get();
      }
   };

   Zb::Ptr<Tutorial> tutorial_;
   std::vector<iActiveRegion::Region> regions_;
   TabbedDialogue* tabs_ = nullptr;
   VerticalScrollingBase* list_ = nullptr;
   VerticalScrollingBase* components_ = nullptr;
   DropDownButtonEx<MenuGlob>* add_ = nullptr;
   std::map<Zb::Ptr<Tutorial::Phase>, Glob*, ByObject> editors_;
   GlobHandle<Glob> menu_;
};
