#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The editor's bin, gallery, record and label panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

class EDITORPANELS_API BinViewBase
{
public:
   static void registerCommands();
};

class EDITORPANELS_API BinSubsetUI : public Glob
{
public:
   explicit BinSubsetUI(const GlobCreationInfo& info);
};

class EDITORPANELS_API ProjectNavigator
{
public:
   static void registerCommands();
};

class EDITORPANELS_API Gallery
{
public:
   static void initViewFactory();
};

class EDITORPANELS_API GalleryGenerator
{
public:
   // The component type name the generator is registered under.
   static const char* const IdString;
   static Glob* create(GlobCreationInfo* info);
   static void registerCommands();
};

class EDITORPANELS_API MediaFilePreviewTile : public Glob
{
public:
   explicit MediaFilePreviewTile(const GlobCreationInfo& info);
};

class EDITORPANELS_API RootReelRack : public Glob
{
public:
   RootReelRack(const configb& settings, int width, int height);
};

class EDITORPANELS_API UnpurchasedClipsView
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API RecordPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API RecordIcon
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API EditAssociatesPanel
{
public:
   static void registerTypes();
};

class EDITORPANELS_API DocumentAssociatesPanel
{
public:
   static void registerTypes();
};

class EDITORPANELS_API LabelCalculator
{
public:
   static void registerTypes();
   static void registerCommands();
};

class EDITORPANELS_API FloatingLogMetadataPanel
{
public:
   static void registerTypes();
};
