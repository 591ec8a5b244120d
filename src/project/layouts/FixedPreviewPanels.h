#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/editing/BinHandle.h"
#include "outside/editing/Document.h"
#include "outside/editing/DocumentListener.h"
#include "outside/editorpanels/ContentManager.h"
#include "outside/editorpanels/EditContainer.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/configb.h"

class FixedDocumentMetadataPanel;
class FixedDocumentViewer;
class FixedLogMetadataPanel;
class FixedRecordViewer;
class FixedViewer;
class Vob;

// A component of a docked page that shows one asset: the fixed view sends its requests to
// show a clip, a document or a metadata page to the first of the current page's components
// that is one. The defaults are those of a component that shows nothing.
class PROJECT_API iAssetPreviewer : public iAssetContainer
{
public:
   ~iAssetPreviewer() override;
   virtual bool isAssetVisible() const { return true; }
   virtual void setAssetVisible(bool) {}
   // Whether the component shows assets of the cookie's kind ('E' edits, 'D' documents).
   virtual bool canAccept(const Cookie& asset) const = 0;
   virtual bool acceptEdit(Vob*) { return false; }
   virtual bool acceptDocument(const Zb::Ptr<Document>&) { return false; }
   // Shows that page of the asset's metadata; whether it could.
   virtual bool requestShowMetadata(const UIString&) { return false; }
};

// A preview panel: the asset above (pane 0) and its metadata below (pane 1), stacked. Its
// split is the user's: it starts at the editor preference "Preview panel split" and is kept
// there when the panel goes. It takes no drop itself: a drop of an item of drag type 1, 3 or 4
// whose box lies wholly in the upper pane goes to its parent as the message "accept" with an
// iDragDropDestination::AcceptanceRequest, and counts as not taken.
class PROJECT_API PreviewPanelBase : public SpaceDivider, public iAssetPreviewer, public DragDropDestination
{
public:
   class PROJECT_API InitArgs : public SpaceDivider::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const XY<int>& size, int orientation, float splitValue);
   };

   explicit PreviewPanelBase(const InitArgs& args);
   ~PreviewPanelBase() override;

   // The preference "Preview panel split", a number in 0..1 (0.5 when unset or not one).
   static float getDefaultSplitPos();

   virtual void addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) = 0;
   bool canAccept(DragDropItemType type, eDropReason reason) const override;
   bool canAccept(DragDropItem* item, eDropReason reason) const override;
   bool accept(DragDropItem* item, eDropReason reason) override;
   using iAssetPreviewer::canAccept;

protected:
   // The border of the upper pane (of that kind).
   static StandardPanel::Border paneBorder(int kind);
};

// The preview of an edit: a fixed viewer (without the pair's controls) above the clip's
// metadata. Type name "EditPreviewPanel".
class PROJECT_API EditPreviewPanel : public PreviewPanelBase
{
public:
   class PROJECT_API InitArgs : public PreviewPanelBase::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const XY<int>& size, int orientation, float splitValue, const Zb::Ptr<Vob>& vob);
      Zb::Ptr<Vob> vob;
   };

   explicit EditPreviewPanel(const InitArgs& args);
   ~EditPreviewPanel() override;

   // The split at which the viewer keeps its natural height in a panel of that size.
   static float calcSplitPos(const XY<int>& size);

   FixedViewer* getViewer() const { return viewer_; }
   FixedLogMetadataPanel* getMetadataPanel() const { return metadata_; }

   void addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) override;
   bool canAccept(const Cookie& asset) const override;
   using PreviewPanelBase::canAccept;
   // False for no view or the view shown; a view shown as a tile is dropped on the viewer,
   // any other has its state kept in its edit and the viewer opens that edit. True then.
   bool acceptEdit(Vob* vob) override;
   bool requestShowMetadata(const UIString& tab) override;
   Cookie getAssetID() const override;

private:
   FixedViewer* viewer_ = nullptr;
   FixedLogMetadataPanel* metadata_ = nullptr;
};

// The preview of a document: a document viewer above the document's metadata. Its type name
// is the divider's.
class PROJECT_API DocumentPreviewPanel : public PreviewPanelBase
{
public:
   class PROJECT_API InitArgs : public PreviewPanelBase::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const Cookie& document, const XY<int>& size);
      Cookie document;
   };

   explicit DocumentPreviewPanel(const InitArgs& args);
   ~DocumentPreviewPanel() override;

   FixedDocumentViewer* getViewer() const { return viewer_; }
   FixedDocumentMetadataPanel* getMetadataPanel() const { return metadata_; }

   void addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) override;
   bool canAccept(const Cookie& asset) const override;
   using PreviewPanelBase::canAccept;
   // False for no document; true, changing nothing, for the one shown.
   bool acceptDocument(const Zb::Ptr<Document>& document) override;
   Cookie getAssetID() const override;

private:
   FixedDocumentViewer* viewer_ = nullptr;
   FixedDocumentMetadataPanel* metadata_ = nullptr;
};

// The bin contents pane of the docked pages.
class PROJECT_API FixedContentManager : public ContentManager
{
public:
   explicit FixedContentManager(const ContentManager::InitArgs& args);
   ~FixedContentManager() override;
   // A separator under the title, then the panel's border.
   void drawBorder() override;
};

// The content viewer of the Log page: a bin's contents (pane 0) beside an optional preview
// of one asset (pane 1, an edit or a document preview). Any request for the other kind of
// asset replaces the preview; closing the preview leaves the contents alone.
class PROJECT_API FixedContentViewer : public SpaceDivider, public iAssetPreviewer, public DocumentListener
{
public:
   class PROJECT_API InitArgs : public SpaceDivider::InitArgs
   {
   public:
      InitArgs() = default;
      // Side by side, the contents taking 0.6.
      InitArgs(const BinHandle& bin, int w, int h);
      BinHandle bin;
   };

   explicit FixedContentViewer(const InitArgs& args);
   ~FixedContentViewer() override;

   PreviewPanelBase* getPreviewPanel() const { return preview_; }
   FixedContentManager* getContentManager() const { return contentManager_; }

   // "SourceVisible", then the content manager's settings.
   void dump(configb& settings) const override;
   // The message "accept" of a preview: a dropped clip tile or document is shown. True only
   // when the request was one and its item was shown.
   virtual bool handleDataMessageEvent(const LightweightString<char>& message, Glob* sender, const Zb::Ptr<iObject>& data);
   int handleEvent(Event& event) override;

   bool isAssetVisible() const override;
   void setAssetVisible(bool visible) override;
   bool canAccept(const Cookie& asset) const override;
   bool acceptEdit(Vob* vob) override;
   bool acceptDocument(const Zb::Ptr<Document>& document) override;
   bool requestShowMetadata(const UIString& tab) override;
   Cookie getAssetID() const override;
   // The document shown was removed: an edit preview of a new empty clip takes its place.
   void handleModifications(const ContainerManagerBase::Modification<Document>& modification) override;

   // Build or close the preview (a null view: the source machine).
   void createSourceViewer(const Zb::Ptr<Vob>& vob);
   void createDocumentViewer(const Cookie& document);
   int closeSourceViewer(const NotifyMsg& message);

private:
   void destroyPreview();
   void redisplay();
   void addClose();

   PreviewPanelBase* preview_ = nullptr;
   FixedContentManager* contentManager_ = nullptr;
};

// The source and record viewers of the Edit page, side by side with a splitter's thickness
// between them: the record viewer always (right), the source viewer while the source side is
// visible (left). The panel widens to show the source side and narrows to one viewer when it
// is hidden. The most recent pair is instance_, until it goes.
class PROJECT_API SourceRecordViewerPanel : public StandardPanel, public iAssetPreviewer
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const Zb::Ptr<Vob>& source, const Zb::Ptr<Vob>& record, bool sourceVisible, int w, int h);
      Zb::Ptr<Vob> sourceVob;
      Zb::Ptr<Vob> recordVob;
      bool sourceVisible = false;
   };

   explicit SourceRecordViewerPanel(const InitArgs& args);
   ~SourceRecordViewerPanel() override;

   static SourceRecordViewerPanel* instance_;

   FixedViewer* getSourceViewer() const { return sourceViewer_; }
   FixedRecordViewer* getRecordViewer() const { return recordViewer_; }

   // Lays the viewers out in (width, height); the panel takes the size they need.
   void resize(double width, double height);
   // Sized by its pane (the toolkit's resize): the viewers are laid out in the new size.
   void resized() override;
   void dump(configb& settings) const override;
   void draw() override;

   bool isAssetVisible() const override;
   void setAssetVisible(bool visible) override;
   bool canAccept(const Cookie& asset) const override;
   bool acceptEdit(Vob* vob) override;
   // The current pair's toggleMetadataPanel; false when there is no pair or no viewer of it
   // shows the play machine.
   bool requestShowMetadata(const UIString& tab) override;
   Cookie getAssetID() const override;
   // The metadata request goes to the viewer the transport drives; whether one took it.
   bool toggleMetadataPanel(const UIString& tab);
   int handleSourcePoot(const NotifyMsg& message);

private:
   void makeSourceViewer(const Zb::Ptr<Vob>& vob);
   // The viewers side by side (source, splitter gap, record) or the record viewer alone, in
   // width x height.
   void layViewers(int width, int height);

   FixedViewer* sourceViewer_ = nullptr;
   FixedRecordViewer* recordViewer_ = nullptr;
};
