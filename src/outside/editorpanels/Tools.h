#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/CommandMapRec.h"

// The editor's tool, audio, effects and set-up panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

class EDITORPANELS_API Toolbox : public Glob
{
public:
   Toolbox(const configb& settings, int width, int height);
};

class EDITORPANELS_API ExternalAppManagerPanel
{
public:
   static void registerTypes();
};

class EDITORPANELS_API ExportPanel
{
public:
   static void registerTypes();
};

class EDITORPANELS_API SharkGenerator
{
public:
   static void registerTypes();
};

class EDITORPANELS_API SoundMonitorPanel
{
public:
   static void registerTypes();
   static void show();
};

// The effect panels: their creator makes no widget; each call is recorded.
class EDITORPANELS_API CompoundEffectPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
   static void configurePlayMachineCurrentEffect();
   static void showEffectsBrowser();
};

class EDITORPANELS_API MagnifyTool
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API FXGraphTool
{
public:
   static void show();
};

// Imports from the floating arrangement's commands (recorded).
class EDITORPANELS_API ImportController
{
public:
   static void quickImport(const Cmd::Context& context);
   static void batchImport();
};

// Lines the tool windows up (recorded).
EDITORPANELS_API void tidyTools();

class EDITORPANELS_API viewblok
{
public:
   static void registerTypes();
};

class EDITORPANELS_API LanguageSetupPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API TestOutputsPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

// The key binding panel: its component creator (recorded, no widget) and the command that
// opens it (recorded).
class EDITORPANELS_API KeyBindingPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
   static void create();
};

class EDITORPANELS_API VoiceOverPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API FixedAudioMixer
{
public:
   static void registerTypes();
};

EDITORPANELS_API void registerEffectsPanels();
