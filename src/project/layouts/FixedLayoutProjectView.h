#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "misc/IdStamp.h"
#include "misc/UIString.h"
#include "outside/editing/BinHandle.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModule.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/utility/CommandMapRec.h"
#include "outside/utility/JSON.h"
#include "outside/utility/configb.h"
#include "project/views/ProjectViewBase.h"

#include <vector>

class ClosePanel;
class ProjectLabelPanel;

// The strip of page tabs along the top of the docked layout, with the project's label at its
// left and the close pane at its right.
class PROJECT_API BannerTabs : public TabbedDialogue
{
public:
   explicit BannerTabs(const TabbedDialogue::InitArgs& args);
   ~BannerTabs() override;

   // The row of tabs and two widget gaps.
   static unsigned short calcHeight();
   ProjectLabelPanel* getProjectLabel() const { return label_; }
   ClosePanel* getClosePanel() const { return close_; }
   // The label at the left, the tabs after it, the close pane at the right.
   void arrange();

protected:
   void resized() override;

private:
   ProjectLabelPanel* label_ = nullptr;
   ClosePanel* close_ = nullptr;
};

// The docked page layout of an open project (window arrangement 1): four pages (Log, Edit,
// VFX, Audio) of split panes under a strip of tabs, covering the root window. The view builds
// and tears down the current page's widgets, sets up the source and record machines for each
// page, answers the component creators and key-bindable commands of the arrangement, and keeps
// its state per project: "UIState.txt" (the page, the machines' edits, the bin) and one JSON
// file per page (component settings, split values), both in the project's state folder.
//
// One view at a time (instance_); user-interface thread only. State files are read
// defensively: whatever they hold, the view falls back to its defaults with one log line.
class PROJECT_API FixedLayoutProjectView : public ProjectViewBase
{
public:
   enum eViewType
   {
      eLog = 0,
      eEdit = 1,
      eVFX = 2,
      eAudio = 3
   };

   class PROJECT_API InitArgs : public ProjectViewBase::InitArgs
   {
   public:
      InitArgs();
   };

   explicit FixedLayoutProjectView(const InitArgs& args);
   ~FixedLayoutProjectView() override;

   static FixedLayoutProjectView* instance_;

   // iProjectView: writes "UIState.txt" and the current page's file.
   void saveState() override;
   // Reads "UIState.txt" into the page, the machines' modules and view ids and the bin.
   void restoreState();

   // The root window's size.
   static XY<int> calcSize();
   static void registerKeybindableCommands();
   // The start page: "default_fixed_view" (default Edit) when it names a page, else Edit;
   // Log on a media-repository project space.
   static eViewType getDefaultView();
   static bool isAllowed(eViewType page);
   static LightweightString<wchar_t> getViewName(eViewType page);
   static LightweightString<char> getViewCommandID(eViewType page);
   static UIString getViewCommandDescription(eViewType page);
   // The sequence the record machine shows when nothing else is known: the first non-empty
   // sequence of the project in its bin's order (the last when all are empty), leaving out the
   // clipboard; a new empty sequence when the project has none.
   static EditPtr getInitialSequence();

   // The edit-module string: a JSON object ("id", "t", "in", "out", "sel"), or the older
   // "name=value|..." list when it does not begin with "{". Bad text gives an empty module.
   static EditModule restoreEditModule(const LightweightString<char>& text);
   static LightweightString<char> getPersistableString(const EditModule& module);
   // The number member name (-1 when absent), put on the open edit's frame grid.
   static double restoreTime(const EditPtr& edit, const Zb::Ptr<JSON::Element>& object, const char* name);
   // A settings block from one "Components" member: "type=value" strings, "String" dropped.
   static void setConfigFromJSON(configb& block, const Zb::Ptr<JSON::Element>& element);
   // The three parts of a page file, each null when absent (or the file unreadable).
   struct PageState
   {
      Zb::Ptr<JSON::Element> components;
      Zb::Ptr<JSON::Element> splits;
      Zb::Ptr<JSON::Element> misc;
   };
   static PageState readPageFile(const LightweightString<wchar_t>& path);
   // Write a state file whole (beside, then renamed over); false, with one log line naming
   // the file, when it cannot be written, and the previous file is kept. A file that already
   // holds the same text is left untouched.
   static bool writeStateBlock(const LightweightString<wchar_t>& path, const configb& block);
   // "Components" (each component's settings but the stock ones), "Splits" (the divider
   // tree under root) and "Misc".
   static bool writePageFile(const LightweightString<wchar_t>& path, const std::vector<Glob*>& components,
                             SpaceDivider* root);
   static void saveComponentStates(const std::vector<Glob*>& components, JSON::Builder& builder);
   static void saveSplitPosition(SpaceDivider* divider, JSON::Builder& builder);
   // The settings block of a state file; empty (with one log line naming the file) when the
   // file holds no block, and empty without a line when it is missing.
   static configb readStateBlock(const LightweightString<wchar_t>& path);
   // Gives the divider and the dividers in its panes their split values from a "Splits" tree:
   // a missing, non-number or negative "Value" stops that branch; values above 1 are 1.
   static void restoreSplitPosition(SpaceDivider* divider, const Zb::Ptr<JSON::Element>& element);

   // Switches page: false (nothing done) for a page editing does not allow.
   bool setView(eViewType page);
   eViewType getCurrentView() const { return page_; }
   BannerTabs* getTabs() const { return tabs_; }
   SpaceDivider* getPageRoot() const { return root_; }
   SpaceDivider* getInnerDivider() const { return inner_; }
   const std::vector<Glob*>& getComponents() const { return components_; }
   const EditModule& getRecordModule() const { return recordModule_; }
   const EditModule& getSourceModule() const { return sourceModule_; }
   const LightweightString<char>& getRecordViewID() const { return recordViewID_; }
   const LightweightString<char>& getSourceViewID() const { return sourceViewID_; }
   const BinHandle& getBinHandle() const { return bin_; }
   // The page area: from (b, b) to (width - b, height - b - tab strip's height).
   std::pair<XY<int>, XY<int>> calcPageSize() const;
   // The folder path followed by the file name.
   static LightweightString<wchar_t> stateFilePath(const LightweightString<wchar_t>& name);

   // Routing an asset to the page's previewer (the first component that is one).
   void createSourceViewer(const LightweightString<char>& viewId);
   void createRecordViewer(const Cookie& cookie);
   void createDocumentViewer(const Cookie& cookie);
   // Shows the edit on the Log page's previewer at the marker's time, with the metadata page
   // of the marker's kind; a marker without a time shows the edit where it is.
   void createMarkersPanel(const Cookie& cookie, const IdStamp& marker);
   bool showEffectsPanel(const LightweightString<char>& viewId);
   void showMetadataPanel(const UIString& page);
   void toggleSourceViewerVisibility();
   void showImportPanel();
   void removeFloatingPanels();
   void recordViewChangeAction();

   // Commands and creators of the arrangement.
   static void showVideoTools();
   static void showCues();
   static void showAssociates();
   static void showFileCard();
   static void showImportPanelKB();
   static void setViewKB(const Cmd::Context& context);

   int handleEvent(Event& event) override;
   int handleDataMessageEvent(const LightweightString<char>& message, Glob* sender, const Zb::Ptr<iObject>& data);
   int handleBaseWindowMove(const NotifyMsg& message);
   // A tab accepts an item dragged over it (and so shows its page), never a drop on it.
   int handleTabDragDrop(const NotifyMsg& message);
   // Builds the current page in place of the one shown, from its state file when there is
   // one; setView also saves, lays out and draws.
   void createWidgets();

protected:
   void resized() override;

private:
   void setupSourceAndRecord();
   EditModule& verifyRecordEdit();
   EditModule& verifySourceClip();
   Zb::Ptr<Vob> ensureSourceMachine();
   void createBin(SpaceDivider* divider, SpaceDivider::eWidgetId pane, const Zb::Ptr<JSON::Element>& state);
   void createSourceRecordPanel(SpaceDivider* divider, const Zb::Ptr<JSON::Element>& state);
   void createEffectsPanel(unsigned flags, SpaceDivider* divider, SpaceDivider::eWidgetId pane,
                           const Zb::Ptr<JSON::Element>& state);
   template <class T> T* firstPreviewer() const;

   EditPtr emptySourceClip_;
   EditPtr initialSequence_;
   EditModule sourceModule_;
   EditModule recordModule_;
   LightweightString<char> sourceViewID_;
   LightweightString<char> recordViewID_;
   BinHandle bin_;
   eViewType page_ = eEdit;
   SpaceDivider* root_ = nullptr;
   SpaceDivider* inner_ = nullptr;
   BannerTabs* tabs_ = nullptr;
   std::vector<Glob*> components_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;

   // The track whose effects the next effect settings pane shows (only while a page switch
   // asked for by the "CompoundEffectPanel" creator runs).
   static IdStamp effectsTrackID_;
};
