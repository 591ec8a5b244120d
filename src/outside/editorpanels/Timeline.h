#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The editor's timeline, strip and effect-overlay panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

class EDITORPANELS_API StripView : public Glob
{
public:
   explicit StripView(const GlobCreationInfo& info);
   static void registerCommmands();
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

class EDITORPANELS_API Vob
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
