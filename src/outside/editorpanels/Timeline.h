#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glob.h"

// The editor's timeline, strip and effect-overlay panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

// A timeline of a view: a real widget and a client of its view.
class EDITORPANELS_API StripView : public Glob, public VobClient
{
public:
   explicit StripView(const GlobCreationInfo& info);
   static void registerCommmands();
   // Opens a timeline of the view (recorded "StripView::make").
   static StripView* make(const Zb::Ptr<Vob>& view);
   // Whether tracks of effects only are minimised (recorded "StripView::toggleAutoMinimise").
   static void toggleAutoMinimise();
   // Recorded "StripView::minimiseTrack" with the track's id.
   void minimiseTrack(const IdStamp& track);
   // Messages "zoom_in" and "zoom_out" are recorded ("StripView::zoom_in").
   int handleEvent(Event& event) override;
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
   class EDITORPANELS_API InitArgs : public GlobCreationInfo
   {
   public:
      // A ruler of the view (none: empty) with the option word (1: the compact ruler of an
      // overlay, timecodes only at its ends).
      InitArgs(const Zb::Ptr<Vob>& vob, int option);
      Zb::Ptr<Vob> vob;
      int option = 0;
   };

   explicit TimecodeRuler(const InitArgs& args);
   ~TimecodeRuler() override;

   // The height a ruler takes: one row.
   static int calcHeight();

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
