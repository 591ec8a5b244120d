#pragma once

#include "OS/ZbExport.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/Glob.h"

// The editor's viewers, tape and playout panels, stood in for: each call the program makes
// is recorded in the journal; creators make no widget. Widgets built from a creation
// record record their construction.

class EDITORPANELS_API Viewer
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API PlayoutViewer
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API VideoToolsPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API VideoAnalysesPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
   static void show();
};

// The legacy video scopes (recorded).
class EDITORPANELS_API ScopePanel
{
public:
   static void show();
};

class EDITORPANELS_API VtrMonitorUI
{
public:
   static void registerTypes();
};

// A tape deck control block.
class EDITORPANELS_API vtrblock : public Glob
{
public:
   explicit vtrblock(const GlobCreationInfo& info);
};

// A cue card generator.
class EDITORPANELS_API qcardgen : public Glob
{
public:
   explicit qcardgen(const GlobCreationInfo& info);
};

EDITORPANELS_API void vtr_register_commands();
