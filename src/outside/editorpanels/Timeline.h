#pragma once

#include "OS/ZbExport.h"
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
