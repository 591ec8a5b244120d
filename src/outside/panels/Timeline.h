#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The editor's timeline, strip and effect-overlay panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

class PANELS_API StripView : public Glob
{
public:
   explicit StripView(const GlobCreationInfo& info);
   static void registerCommmands();
};

class PANELS_API CelStrip
{
public:
   static void registerTypes();
};

class PANELS_API AudioCelstrip
{
public:
   static void registerTypes();
};

class PANELS_API TrimObj
{
public:
   static void registerCommands();
};

class PANELS_API EditCache
{
public:
   static void registerCommands();
};

class PANELS_API Vob
{
public:
   static void registerCommands();
};

class PANELS_API ChequerPanel
{
public:
   static void registerCommands();
};

class PANELS_API OverlayPanel
{
public:
   static void registerTypes();
};

PANELS_API void registerKeybindableTransitionsCommands();
PANELS_API void registerKeybindableMulticamCommands();
