#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/GenIcon.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/iTreeViewAdaptor.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/editing/Edit.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "project/guide/TutorialSandbox.h"

#include <list>
#include <utility>
#include <vector>

class Canvas;
class Gauge;
class MenuData;
class SymbolButton;
class TreeView;
class Vob;
class TutorialTicker;

// Lists the tutorials by category and plays the one shown over a sandbox of editor widgets:
// each phase shows its message, glides the pointer to a named region and may click there.
// While a viewer exists it sees every key first: the playback keys work, "ExitApp" passes
// on, every other key is consumed. User-interface thread.
class PROJECT_API TutorialViewerPanel : public StandardPanel, public iTreeViewAdaptor, public FilterStackable<Event>
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs();
      explicit InitArgs(const Zb::Ptr<Tutorial>& tutorial);
      LightweightString<wchar_t> name; // of a new tutorial, when none is given
      Zb::Ptr<Tutorial> tutorial;
   };

   // A free message box: the text's paragraphs in the tip colours, sized as a tip is.
   class PROJECT_API Message : public Glob
   {
   public:
      class PROJECT_API InitArgs : public GlobCreationInfo
      {
      public:
         explicit InitArgs(const LightweightString<wchar_t>& text);
         HTMLRenderer::Document paragraphs;
      };
      explicit Message(const InitArgs& args);
      ~Message() override;
      const HTMLRenderer::Document& paragraphs() const { return paragraphs_; }
      static XY<int> calcSize(const HTMLRenderer::Document& paragraphs);
      static int padding();
      void draw() override;

   private:
      HTMLRenderer::Document paragraphs_;
   };

   explicit TutorialViewerPanel(const InitArgs& args);
   ~TutorialViewerPanel() override;

   // Creator of "TutorialViewerPanel": the centred viewer of the record's "TutorialID"; null
   // when the store has no such tutorial.
   static Glob* create(GlobCreationInfo* info);
   static XY<int> calcSize();

   const Zb::Ptr<Tutorial>& getTutorial() const { return tutorial_; }
   const Zb::Ptr<Tutorial::Phase>& getCurrentPhase() const { return phase_; }
   void setTutorial(const Zb::Ptr<Tutorial>& tutorial, int redraw);

   // Tree rows: categories (kind 1) at the top, their tutorials (kind 2) under them.
   enum eItemKind
   {
      kCategoryItem = 1,
      kTutorialItem = 2
   };
   // The kind rides in the row's flags above the tree's own bits.
   std::vector<Item> getChildItems(const LightweightString<wchar_t>& id) const override;
   static int itemKind(const Item& item) { return int(item.flags >> 8); }

   int handleTutorialSelection(const NotifyMsg& msg);
   int handleTutorialsChange(const NotifyMsg& msg);

   // The panel's menu: create..., edit, delete...
   MenuData reviewMenu();
   int createNewTutorial(const NotifyMsg& msg);
   int handleEditRequest(const NotifyMsg& msg);
   int deleteTutorial(const NotifyMsg& msg);
   void showEditorPanel();
   TutorialBuilderPanel* getBuilder() const { return builder_.get(); }
   Glob* getCreator() const { return creator_.get(); }

   // Sandbox media.
   void makeClips();
   void makeSequence();
   const std::vector<EditPtr>& getSandboxClips() const { return clips_; }
   const EditPtr& getSandboxSequence() const { return sequence_; }

   // Geometry.
   XY<int> getWindowSize() const;
   void reshape();
   void draw() override;
   ComponentsWindow* getComponentsWindow() const { return window_; }
   Glob* getPointer() const { return pointer_; }
   Glob* getMessageWidget() const { return message_; }
   Gauge* getProgress() const { return progress_; }
   TreeView* getTree() const { return tree_; }
   SymbolButton* getPlayButton() const { return play_; }
   SymbolButton* getStartButton() const { return start_; }
   SymbolButton* getEndButton() const { return end_; }

   // Sandbox components and regions.
   XY<int> getComponentPosition(const LightweightString<char>& name) const;
   Glob* createWidgetForComponent(const Tutorial::UIComponent& component);
   const std::vector<std::pair<Tutorial::UIComponent, Glob*>>& getComponentWidgets() const { return widgets_; }
   std::vector<iActiveRegion::Region> getActiveRegions() const;
   const std::vector<iActiveRegion::Region>& getRegions() const { return regions_; }
   static bool showActiveRegions(bool show);
   void showActiveRegionsInternal(bool show);
   const std::vector<RegionHighlight*>& getHighlights() const { return highlights_; }

   // Timing, in seconds.
   float getDuration(uint16_t index) const;
   float getStartTime(const Zb::Ptr<Tutorial::Phase>& phase) const;
   float getTotalDuration() const;
   Zb::Ptr<Tutorial::Phase> getPhaseAtTime(double t) const;
   Tutorial::Message getMessage(const Zb::Ptr<Tutorial::Phase>& phase) const;
   XY<int> getPointerPosition(const Zb::Ptr<Tutorial::Phase>& phase) const;
   XY<int> getPointerPosition(double t) const;
   float getElapsed() const { return float(elapsed_); }

   // Control.
   // The clock (msecsNow) is read by the no-argument forms; the others take its reading.
   void startPlayback();
   void startPlayback(double nowMs);
   void stopPlayback();
   void resetPlayback();
   bool isPlaying() const;
   int togglePlayback(const NotifyMsg& msg);
   int jumpToStart(const NotifyMsg& msg);
   int jumpToEnd(const NotifyMsg& msg);
   void handleTimerEvent();
   void handleTimerEvent(double nowMs);
   int fsFilterThis(Event& event, void* context) override;
   int intercept(Event& event);

   void setPhase(const Zb::Ptr<Tutorial::Phase>& phase, int redraw);
   bool updateMessage(int redraw);
   void updatePointer();
   void createEvents();
   void issueEvents();
   // The widget whose canvas receives the synthesised clicks; null for none.
   Glob* getContainedWidget() const;

   int handleEvent(Event& event) override;

private:
   bool syncComponents();
   // Shows the row of that tutorial selected (the first row of its name), without telling
   // the tree's owner.
   void selectInTree(const LightweightString<wchar_t>& id);
   // Durations and pointer start positions of every phase, kept from the last collection of
   // regions (they depend only on the tutorial and the regions); total_ is their sum.
   void recomputeTiming();
   // The centre of the components window, in panel coordinates (y up), where the pointer
   // starts; and the centre of the region a phase's pointer names, when there is one.
   XY<int> windowCentre() const;
   void moveToTarget(const Zb::Ptr<Tutorial::Phase>& phase, XY<int>& at) const;
   float computeDuration(uint16_t index, const XY<int>* starts) const;
   void redrawPanel();
   Zb::Ptr<Tutorial::Phase> phaseAt(uint16_t index) const;
   uint16_t phaseCount() const;

   Zb::Ptr<Tutorial> tutorial_;
   Zb::Ptr<Tutorial::Phase> phase_;
   std::vector<RegionHighlight*> highlights_;
   ComponentsWindow* window_ = nullptr;
   GenIcon* pointer_ = nullptr;
   // The cursor whose image the pointer shows (the arrow's at first).
   int pointerCursor_ = GlibCursor::kArrow;
   Glob* message_ = nullptr;
   Gauge* progress_ = nullptr;
   TreeView* tree_ = nullptr;
   SymbolButton* play_ = nullptr;
   SymbolButton* start_ = nullptr;
   SymbolButton* end_ = nullptr;
   std::vector<std::pair<Tutorial::UIComponent, Glob*>> widgets_;
   std::vector<EditPtr> clips_;
   EditPtr sequence_;
   Zb::Ptr<Vob> viewable_;
   // Playback position in seconds and the clock at the previous tick (msecsNow): the tick
   // adds the difference of two full-precision readings.
   double elapsed_ = 0;
   double lastTick_ = 0;
   float total_ = 0;
   std::vector<float> durations_;
   std::vector<XY<int>> starts_;
   bool timingValid_ = false;
   std::vector<iActiveRegion::Region> regions_;
   Tutorial::Message lastMessage_;
   GlobHandle<TutorialBuilderPanel> builder_;
   GlobHandle<Glob> creator_;
   std::list<Zb::Ptr<Zb::Guard>> guards_;
   Glib::MouseContainmentManager contained_;
   std::list<Event> pending_;
   Zb::Ptr<TutorialTicker> ticker_;
   // The hints preference found by the start that switched hints off; restored by the stop.
   int hintsToRestore_ = -1;
   GlobHandle<Glob> menu_;
};
