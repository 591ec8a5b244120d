#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/editorpanels/DocumentViewer.h"
#include "outside/editorpanels/Player.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/GlobHandle.h"

class CommandButton;
class VoiceOverPanel;
template <class T>
class DropDownButtonEx;
class ViewerMetadataPanel;
class ViewerSplitter;

// The picture viewer of the docked pages. Display options (the viewer's option word) pick
// its extra controls: kVoiceOver the voice-over drop-down right of the ruler,
// kMetadataPane the splitter and metadata pane under the picture (with the base's ruler
// only), kUndoRedo the undo and redo buttons, kJoinPreview the "Join/Unjoin" and "Preview"
// buttons shown while the edit has unjoined cuts.
//
// It takes dropped clips and edits, and is the drag source of what it shows: a source-side
// viewer (whose view is not the record machine) drags a tile of its clip, the record viewer
// drags its sequence out to other applications through the first drag-and-drop exporter of
// the plug-ins, when there is one that calls the sequence draggable.
//
// Every control may be absent: each is tested before use. Sizes are unsigned 16-bit values
// that stop at 0 (or the minimum) rather than wrap. User-interface thread.
class PROJECT_API FixedViewer : public Viewer, public DragDropSource
{
public:
   enum : unsigned
   {
      kVoiceOver = 0x1000,
      kMetadataPane = 0x4000,
      kUndoRedo = 0x8000,
      kJoinPreview = 0x10000,
      // The option words of the docked pages' viewers.
      kAllFeatures = 0x1D25D,   // the pair's record viewer; create()
      kPairSource = 0x485D,     // the pair's source viewer
      kPreviewPanel = 0x2C5D,   // an edit preview panel's viewer
      kVFXRecord = 0x1825C,     // the VFX page's record viewer
      kAudioViewer = 0x825C     // the Audio page's viewer
   };

   class PROJECT_API InitArgs : public Viewer::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const Zb::Ptr<Vob>& vob, unsigned displayOptions) : Viewer::InitArgs(vob, displayOptions) {}
   };

   explicit FixedViewer(const InitArgs& args);
   FixedViewer(const configb& settings, unsigned short width, unsigned short height);
   ~FixedViewer() override;

   // The toolkit's creator form: "DisplayOptions" becomes kAllFeatures, then a viewer is built
   // from the record's settings, width and height.
   static Glob* create(GlobCreationInfo* info);

   // The size of a viewer whose picture keeps 16:9, for a width or a height.
   static unsigned short calcHeight(unsigned short width, unsigned options);
   static unsigned short calcWidth(unsigned short height, unsigned options);
   static XY<int> calcMinimumSize(unsigned options, const StandardPanel::Border& border);
   virtual XY<int> calcMinimumSize() const;
   unsigned short calcSplitterWidth() const;
   static unsigned short calcSplitterHeight();

   // A close button in the title strip that runs the callback; the lock button moves beside it.
   void addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   // Opens the metadata pane on that tab, switches an open pane to it, or closes a pane open
   // on it. Nothing without a pane.
   void toggleMetadataPanel(const UIString& tab);
   void hideMetadataPanel();
   bool isMetadataPanelOpen() const;

   // Callbacks: the join button, the splitter, the pane's fold button. 0.
   int join(const NotifyMsg& message);
   int handleSplitter(const NotifyMsg& message);
   int handleFlipSize(const NotifyMsg& message);

   // Whether the view shown is the record machine.
   bool isRecordViewer() const;

   DropDownButtonEx<VoiceOverPanel>* getVoiceOverButton() const { return voiceOverButton_; }
   CommandButton* getJoinButton() const { return joinButton_; }
   CommandButton* getPreviewButton() const { return previewButton_; }
   ViewerSplitter* getSplitter() const { return splitter_; }
   ViewerMetadataPanel* getMetadataPane() const { return metadataPane_; }

   // Widget and viewer operations.
   LightweightString<wchar_t> contextString(int x, int y, CanvasClient* client = nullptr) const override;
   void reshape() override;
   void reviewMenu(const Event* event) override;
   bool handleMessageEvent(const LightweightString<char>& message, Glob* sender) override;
   bool handleMouseEvent(const Event& event) override;
   void drawFrame() override;
   bool canAccept(DragDropItem* item, eDropReason reason) const override;
   bool accept(DragDropItem* item, eDropReason reason) override;
   void handleModifications(const EditModifications& edits, const VobModification& vobModification) override;
   Zb::Rectangle<int> getAreaForImages() const override;
   void indicateAcceptability(DragDropItem* item, eAcceptance acceptance) override;
   Zb::Rectangle<int> getAcceptabilityIndicationRegion() const override;
   using Player::canAccept;

   // DragDropSource: a tile of the view (type 1 only).
   bool canCreate(DragDropItemType type) const override;
   DragDropItem* create(DragDropItemType type, const XY<int>& position) override;

protected:
   void resized() override;

private:
   void init();
   void applyPaneHeight(int height);
   void dragOut(const XY<int>& root);

   DropDownButtonEx<VoiceOverPanel>* voiceOverButton_ = nullptr;
   CommandButton* joinButton_ = nullptr;
   CommandButton* previewButton_ = nullptr;
   ViewerSplitter* splitter_ = nullptr;
   ViewerMetadataPanel* metadataPane_ = nullptr;
   // The tile this viewer made for the drag that runs now: never dropped back on it.
   GlobHandle<Glob> dragged_;
};

// The record side of the source and record pair: a fixed viewer under its own type name.
class PROJECT_API FixedRecordViewer : public FixedViewer
{
public:
   explicit FixedRecordViewer(const FixedViewer::InitArgs& args);
   ~FixedRecordViewer() override;
};

// The document viewer with the docked layout's title styling.
class PROJECT_API FixedDocumentViewer : public DocumentViewer
{
public:
   explicit FixedDocumentViewer(const DocumentViewer::InitArgs& args);
   ~FixedDocumentViewer() override;
};
