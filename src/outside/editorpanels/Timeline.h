#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/ViewWidgetArgs.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glob.h"

// The editor's timeline, strip and effect-overlay panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

// A timeline of a view: a real panel and a client of its view. Its display options (a word
// of bits; 0x80 shows track sync) come from its record, or from the settings key
// "DisplayOptions". What it draws is its frame and the view's edit's name; the settings of
// its layout are kept for the editor (the strip values, flag byte and row height, and the
// inherited panel value) and read by whoever set them.
class EDITORPANELS_API StripView : public StandardPanel, public VobClient
{
public:
   class EDITORPANELS_API InitArgs : public EditGlob::InitArgs
   {
   public:
      InitArgs() = default;
      explicit InitArgs(const EditGlob::InitArgs& args) : EditGlob::InitArgs(args) {}
      unsigned displayOptions = 0;
   };

   explicit StripView(const GlobCreationInfo& info);
   explicit StripView(const InitArgs& args);
   ~StripView() override;
   static void registerCommmands();
   // Opens a timeline of the view (recorded "StripView::make").
   static StripView* make(const Zb::Ptr<Vob>& view);
   // Whether tracks of effects only are minimised (recorded "StripView::toggleAutoMinimise").
   static void toggleAutoMinimise();
   // Recorded "StripView::minimiseTrack" with the track's id.
   void minimiseTrack(const IdStamp& track);
   // Messages "zoom_in" and "zoom_out" are recorded ("StripView::zoom_in"); a right click
   // opens the context menu.
   int handleEvent(Event& event) override;
   void draw() override;

   unsigned getDisplayOptions() const { return displayOptions_; }
   void setAudioLevelsEditable(bool editable) { audioLevelsEditable_ = editable; }
   bool areAudioLevelsEditable() const { return audioLevelsEditable_; }
   void setAdvanced(bool advanced) { advanced_ = advanced; }
   bool isAdvanced() const { return advanced_; }
   // Takes getAutoMinimiseStateForCurrentEdit() as the timeline's state.
   void setAutoMinimiseState();
   int getAutoMinimiseState() const { return autoMinimiseState_; }
   // How the tracks of the view's edit are minimised on their own; 0 here.
   virtual int getAutoMinimiseStateForCurrentEdit() const;
   // The least size of the timeline: ten rows wide, three high.
   virtual int minWidth() const;
   virtual int minHeight() const;
   // A change of the view's edit (recorded "StripView::handleModifications"); drawn again.
   virtual void handleModifications(const EditModifications& edits, const VobModification& vobModification);
   // Fills the context menu before it shows; nothing here.
   virtual void reviewMenu(const Event* event);
   // Opens the context menu (a MenuGlob, reviewed through reviewMenu); null when it cannot.
   MenuGlob* openMenu();
   MenuGlob* getMenu() const { return menu_.get(); }
   // The panel of the timeline's look (recorded "StripView::showAppearancePanel"); 0.
   int showAppearancePanel(const NotifyMsg& message);

   int32_t getStripValueA() const { return stripValueA_; }
   uint8_t getStripFlags() const { return stripFlags_; }
   int32_t getStripValueB() const { return stripValueB_; }
   uint16_t getStripRowHeight() const { return stripRowHeight_; }
   int32_t getInheritedPanelValue() const { return panelValue_; }

protected:
   int32_t stripValueA_ = 0;
   uint8_t stripFlags_ = 0;
   int32_t stripValueB_ = 0;
   uint16_t stripRowHeight_ = 0;
   int32_t panelValue_ = 0;

private:
   int review(const NotifyMsg& message);

   unsigned displayOptions_ = 0;
   bool audioLevelsEditable_ = false;
   bool advanced_ = false;
   int autoMinimiseState_ = 0;
   GlobHandle<MenuGlob> menu_;
};

// A ruler of a view's edit: the edit's timeline from start to end with timecode ticks, the
// marked range, the cues and the current time; a click or drag puts the current time there.
// It hears every change of an edit (EditManager::editAlteredMsgType_): changes of its own
// edit go to handleModifications, others to notifyOtherEditAltered. Found by idstring
// ("TimecodeRuler"). User-interface thread; notices from other threads come over as
// UIThreadCallbacks, dropped once the ruler has gone.
class EDITORPANELS_API TimecodeRuler : public Glob, public VobClient
{
public:
   // A ruler of the view (none: empty) with the option word (1: the compact ruler of an
   // overlay, timecodes only at its ends), one row high.
   class EDITORPANELS_API InitArgs : public ViewWidgetArgs
   {
   public:
      InitArgs(const Zb::Ptr<Vob>& vob, int option);
   };

   explicit TimecodeRuler(const InitArgs& args);
   ~TimecodeRuler() override;

   // The height a ruler takes: one row.
   static int calcHeight();

   // The window shade (UifStd's Palette::window) of the ruler's background; 1 until set.
   void setWindowShade(int shade);
   int getWindowShade() const { return windowShade_; }

   // The x of an edit time in the ruler's own coordinates, and back (ThermBase's).
   int f2xi(double time) const;
   double x2f(int x) const;

   int handleEvent(Event& event) override;
   void draw() override;
   unsigned modificationCount() const { return modifications_; }

   // A change of the ruler's edit: it is drawn again when the view change asks for it.
   virtual void handleModifications(const EditModifications& mods, const VobModification& vobMod);
   // A change of another edit: nothing here.
   virtual void notifyOtherEditAltered(const Cookie& cookie, const EditModifications& mods);

private:
   int windowShade_ = 1;
   int handleEditAltered(const NotifyMsg& message);
   void moveTo(int x);

   int option_ = 0;
   unsigned modifications_ = 0;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

namespace therm {
// Opens the cue panel of the play machine at the time (recorded with the time and flag).
EDITORPANELS_API void showCuePanel(double time, bool flag);
} // namespace therm

class EDITORPANELS_API CelStrip
{
public:
   static void registerTypes();
};

class EDITORPANELS_API AudioCelstrip
{
public:
   static void registerTypes();
};

class EDITORPANELS_API TrimObj
{
public:
   static void registerCommands();
};

class EDITORPANELS_API EditCache
{
public:
   static void registerCommands();
};

class EDITORPANELS_API ChequerPanel
{
public:
   static void registerCommands();
};

class EDITORPANELS_API OverlayPanel
{
public:
   static void registerTypes();
};

EDITORPANELS_API void registerKeybindableTransitionsCommands();
EDITORPANELS_API void registerKeybindableMulticamCommands();
