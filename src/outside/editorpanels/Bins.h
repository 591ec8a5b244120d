#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editorpanels/DocumentViewer.h"
#include "outside/editorpanels/SearchPanel.h"
#include "outside/toolkit/Glob.h"

// The editor's bin, gallery, record and label panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

class EDITORPANELS_API BinViewBase
{
public:
   static void registerCommands();
};

// Whether bins may reveal (scroll to and select) the logs the editor shows; true at first.
// The full-screen preview stops it while the pointer is over it. Any thread.
EDITORPANELS_API void setAllowRevealLogsInBinView(bool allow);
EDITORPANELS_API bool getAllowRevealLogsInBinView();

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
   static void registerTypes();
   // The columns and rows a new gallery shows (4 x 3).
   static XY<int> getDefaultNumTiles();
   // The size of a gallery of columns x rows tiles of tileSize, with its gaps and border.
   static XY<int> calcSizeFor(int columns, int rows, const XY<int>& tileSize);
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

// The floating metadata panels of the play machine's edit: the cue and associates panels
// are recorded; the file card is a real widget (FileCard.h).
class EDITORPANELS_API FloatingLogMetadataPanel
{
public:
   static void registerTypes();
   static void showCues();
   static void showAssociates();
   static void showFileCard();
};
