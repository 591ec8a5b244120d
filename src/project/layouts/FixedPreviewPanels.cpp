/*
 * Shows edits and documents in preview panels, each a viewer stacked with a metadata pane, and
 * lays out a source viewer beside a record viewer. A dropped item travels upwards: the preview
 * wraps it in an AcceptanceRequest and sends it to its parent, where FixedContentViewer works out
 * whether it is an edit or a document. The content viewer then hands the asset to the current
 * preview if the kind matches, or else destroys that preview and builds the other kind. Close
 * widgets call back into the owning panel, which removes the viewer and lays itself out again.
 * Visibility is written by dump, and the preview split is kept in a preference.
 */
#include "project/layouts/FixedPreviewPanels.h"

#include "outside/editing/DocumentManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedTimeLines.h"
#include "project/layouts/FixedViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Shared by the edit and document previews, so a split set in one becomes the starting split of
// the other.
const char* const kPreviewPanelSplit = "Preview panel split";

// The wrapped method callbacks hold a plain pointer to the target, which may be destroyed before a
// posted call runs; the check on its id stamp is there for that case.
Zb::Ptr<iCallbackBase<int, NotifyMsg>> guarded(Glob* target, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& call)
{
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
      new UIThreadCallback<NotifyMsg>(call, true, EventHandlerExistenceCheck(target->idStamp())));
}

// "true", "yes", "on" and non-zero numbers are true, "false", "no", "off" and 0 false; any
// other text, and none, the default.
bool readFlag(const configb& settings, const char* key, bool otherwise)
{
   const int index = settings.in(key);
   if (index < 0)
      return otherwise;
   const std::string text = settings.valueAt(index).c_str();
   if (text == "true" || text == "yes" || text == "on")
      return true;
   if (text == "false" || text == "no" || text == "off")
      return false;
   // The whole text has to parse: "2" gives true and "0" false, while "2x" stops at the x and an
   // empty text leaves end at its start, so both give the default.
   char* end = nullptr;
   const long number = std::strtol(text.c_str(), &end, 10);
   return end != text.c_str() && *end == 0 ? number != 0 : otherwise;
}

} // namespace

iAssetPreviewer::~iAssetPreviewer() = default;

// Preview panels -------------------------------------------------------------------------------

PreviewPanelBase::InitArgs::InitArgs(const XY<int>& size, int orientation_, float split)
   : SpaceDivider::InitArgs(size.x, size.y, orientation_, split)
{
}

PreviewPanelBase::PreviewPanelBase(const InitArgs& args) : SpaceDivider(args)
{
}

// Saves the split on destruction, so the panel destroyed last decides the next default. Deleting
// an old preview before building its replacement carries the split over. The clamp keeps the text
// within the range that getDefaultSplitPos accepts.
PreviewPanelBase::~PreviewPanelBase()
{
   char text[32];
   std::snprintf(text, sizeof text, "%g", double(std::clamp(getSplitValue(), 0.0f, 1.0f)));
   prefs().setPreference(kPreviewPanelSplit, text);
}

// Reads back what the destructor stored. The text must be one finite number from 0 to 1 with
// nothing after it: "0.35" gives 0.35, while "0.35x", "1.5" or a missing preference gives an even
// split of 0.5.
float PreviewPanelBase::getDefaultSplitPos()
{
   const LightweightString<char> text = prefs().getPreference(kPreviewPanelSplit, "");
   char* end = nullptr;
   const double value = std::strtod(text.c_str(), &end);
   if (text.empty() || end == text.c_str() || *end != 0 || !std::isfinite(value) || value < 0 || value > 1)
      return 0.5f;
   return float(value);
}

// Changes only the type and size of the default border. The size is twice the widget gap less the
// indent, never below 0: a gap of 6 and an indent of 2 give 8, a gap of 2 and an indent of 4 give
// 0.
StandardPanel::Border PreviewPanelBase::paneBorder(int kind)
{
   StandardPanel::Border border = StandardPanel::getDefaultBorder();
   border.type_ = kind;
   border.size_ = std::max(0, 2 * (UifStd::getWidgetGap() - UifStd::getIndentWidth()));
   return border;
}

bool PreviewPanelBase::canAccept(DragDropItemType type, eDropReason) const
{
   return type == 1 || type == 3 || type == 4;
}

// Beyond the type test, the item's whole rectangle must lie within the upper pane, the viewer;
// touching edges count as inside. With the pane at 0,0 and 400 wide, an item at x 350 that is 60
// wide ends at 410 and is refused.
bool PreviewPanelBase::canAccept(DragDropItem* item, eDropReason reason) const
{
   if (!item || !canAccept(item->dragDropType(), reason))
      return false;
   const Glob* upper = getWidget(eWidget1);
   if (!upper)
      return false;
   const int x0 = item->getX(), y0 = item->getY();
   const int x1 = x0 + item->width(), y1 = y0 + item->height();
   const int ux0 = upper->getX(), uy0 = upper->getY();
   return x0 >= ux0 && y0 >= uy0 && x1 <= ux0 + upper->width() && y1 <= uy0 + upper->height();
}

// Returns false even when the parent takes the item, so the result says nothing about whether the
// asset was loaded.
bool PreviewPanelBase::accept(DragDropItem* item, eDropReason reason)
{
   const Zb::Ptr<iObject> request(new AcceptanceRequest(item, reason));
   sendMessageWithData(parent(), this, "accept", request);
   return false;
}

EditPreviewPanel::InitArgs::InitArgs(const XY<int>& size, int orientation_, float split, const Zb::Ptr<Vob>& view)
   : PreviewPanelBase::InitArgs(size, orientation_, split), vob(view)
{
}

// Both panes are built on the same vob. That is why acceptEdit changes the edit on this vob and
// has no separate step for the metadata pane.
EditPreviewPanel::EditPreviewPanel(const InitArgs& args) : PreviewPanelBase(args)
{
   setIdString("EditPreviewPanel");
   viewer_ = createWidget1<FixedViewer>(FixedViewer::InitArgs(args.vob, FixedViewer::kPreviewPanel));
   metadata_ = createWidget2<FixedLogMetadataPanel>(LogMetadataPanel::InitArgs(0, 0, 180, args.vob, 7));
   viewer_->setBorder(paneBorder(13));
}

EditPreviewPanel::~EditPreviewPanel() = default;

// Gives the share of the height left over once the viewer, at its height for this width, and half
// the splitter are taken off. For a height of 600, a viewer of 400 and a splitter of 10 it is 1 -
// 405 / 600 = 0.325.
float EditPreviewPanel::calcSplitPos(const XY<int>& size)
{
   // Keeps the division below from running on a zero height.
   if (size.y <= 0)
      return 0.5f;
   return 1.0f - (float(FixedViewer::calcHeight((unsigned short)std::clamp(size.x, 0, 65535), FixedViewer::kAllFeatures)) +
                  float(Splitter::calcThickness()) / 2) /
                    float(size.y);
}

void EditPreviewPanel::addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   viewer_->addCloseWidget(callback);
}

bool EditPreviewPanel::canAccept(const Cookie& asset) const
{
   return asset.kind() == Cookie::eEdit;
}

// Loads the edit of another vob without adopting that vob: the viewer keeps its own and is pointed
// at the same edit by cookie. A null vob, or the one already shown, is refused with false.
bool EditPreviewPanel::acceptEdit(Vob* vob)
{
   if (!vob || vob == viewer_->getVob())
      return false;
   // A vob shown in a tile goes through the viewer's own drop handling instead of the cookie
   // change below.
   if (TileView* tile = vob->findClientTyped<TileView>()) {
      viewer_->accept(tile, iDragDropDestination::eDropReason(2));
      return true;
   }
   const Zb::Ptr<Vob> held(vob);
   // Must come before the cookie change, so the edit already holds the incoming vob's view state
   // when the viewer's vob switches to it.
   VobManager::saveViewStateInEdit(held);
   if (Vob* mine = viewer_->getVob())
      mine->set_edit_cookie(vob->getCookie(), false);
   viewer_->redraw();
   return true;
}

// True means only that the request was passed on; the result of selectPage is not looked at.
bool EditPreviewPanel::requestShowMetadata(const UIString& tab)
{
   metadata_->selectPage(tab.getString(), true, false);
   return true;
}

Cookie EditPreviewPanel::getAssetID() const
{
   return viewer_->getAssetID();
}

// Takes the saved split itself, whereas the edit preview has it passed in by its creator.
DocumentPreviewPanel::InitArgs::InitArgs(const Cookie& cookie, const XY<int>& size)
   : PreviewPanelBase::InitArgs(size, eStacked, PreviewPanelBase::getDefaultSplitPos()), document(cookie)
{
}

DocumentPreviewPanel::DocumentPreviewPanel(const InitArgs& args) : PreviewPanelBase(args)
{
   viewer_ = createWidget1<FixedDocumentViewer>(DocumentViewer::InitArgs(args.document, XY<int>(0, 0)));
   metadata_ = createWidget2<FixedDocumentMetadataPanel>(DocumentMetadataPanel::InitArgs(0, 0, args.document));
   viewer_->setBorder(paneBorder(13));
}

DocumentPreviewPanel::~DocumentPreviewPanel() = default;

void DocumentPreviewPanel::addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   viewer_->addCloseWidget(callback);
}

bool DocumentPreviewPanel::canAccept(const Cookie& asset) const
{
   return asset.kind() == Cookie::eDocument;
}

// A document already on show counts as accepted and is not loaded again. For a new one, viewer and
// metadata must be given the same cookie, or they would describe different documents.
bool DocumentPreviewPanel::acceptDocument(const Zb::Ptr<Document>& document)
{
   if (!document)
      return false;
   if (document->getCookie() == getAssetID())
      return true;
   viewer_->setAssetID(document->getCookie());
   metadata_->setAssetID(document->getCookie());
   redraw();
   return true;
}

Cookie DocumentPreviewPanel::getAssetID() const
{
   return viewer_->DocumentListener::getAssetID();
}

// Content manager and content viewer -----------------------------------------------------------

FixedContentManager::FixedContentManager(const ContentManager::InitArgs& args) : ContentManager(args)
{
   setIdString("FixedContentManager");
   setBorder(StandardPanel::getDefaultBorder());
}

FixedContentManager::~FixedContentManager() = default;

void FixedContentManager::drawBorder()
{
   ContentManager::drawBorder();
   const Zb::Rectangle<int> ua = getUserArea();
   // A line one pixel high just below the user area, drawn after the base border so that it stays
   // on top.
   fillRect(ua.x0, ua.y1, ua.x1, ua.y1 + 1, UifStd::getColourScheme().window(2));
}

FixedContentViewer::InitArgs::InitArgs(const BinHandle& handle, int w, int h)
   : SpaceDivider::InitArgs(w, h, eSideBySide, 0.6f), bin(handle)
{
}

FixedContentViewer::FixedContentViewer(const InitArgs& args) : SpaceDivider(args)
{
   setIdString("FixedContentViewer");
   ContentManager::InitArgs managerArgs(3, 0, 0);
   managerArgs.config = args.config;
   // Set after the saved settings are copied in, so the bin passed by the caller is the one the
   // manager gets.
   managerArgs.config.set("BinHandle", args.bin.asString());
   contentManager_ = createWidget1<FixedContentManager>(managerArgs);
   // Reads the flag that dump writes; settings without it show the source.
   if (readFlag(args.config, "SourceVisible", true))
      createSourceViewer(Zb::Ptr<Vob>());
}

FixedContentViewer::~FixedContentViewer() = default;

// Needed after each new preview, since the close widget belongs to the preview and goes with it.
void FixedContentViewer::addClose()
{
   if (preview_)
      preview_->addCloseWidget(guarded(this, Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
                                                new MethodCallback<FixedContentViewer, NotifyMsg, int>(
                                                   this, &FixedContentViewer::closeSourceViewer))));
}

// A null vob stands for the shared source machine. The pane is not emptied here: callers that may
// have a preview open run destroyPreview first, and they also lay out and set the listener's asset
// id.
void FixedContentViewer::createSourceViewer(const Zb::Ptr<Vob>& vob)
{
   const Zb::Ptr<Vob> shown = vob ? vob : Vob::getSourceMachine();
   const Zb::Rectangle<int> pane = paneArea(eWidget2);
   const XY<int> size(pane.x1 - pane.x0, pane.y1 - pane.y0);
   preview_ = createWidget2<EditPreviewPanel>(
      EditPreviewPanel::InitArgs(size, eStacked, PreviewPanelBase::getDefaultSplitPos(), shown));
   addClose();
}

void FixedContentViewer::createDocumentViewer(const Cookie& document)
{
   const Zb::Rectangle<int> pane = paneArea(eWidget2);
   preview_ = createWidget2<DocumentPreviewPanel>(
      DocumentPreviewPanel::InitArgs(document, XY<int>(pane.x1 - pane.x0, pane.y1 - pane.y0)));
   addClose();
}

int FixedContentViewer::closeSourceViewer(const NotifyMsg&)
{
   setAssetVisible(false);
   return 0;
}

// Clears preview_ along with the pane, because isAssetVisible and getAssetID judge by that pointer
// alone. An empty pane is allowed.
void FixedContentViewer::destroyPreview()
{
   if (Glob* pane = getWidget(eWidget2))
      removeWidget(pane, true);
   preview_ = nullptr;
}

void FixedContentViewer::redisplay()
{
   layout();
   redraw();
}

bool FixedContentViewer::isAssetVisible() const
{
   return preview_ != nullptr;
}

// Showing again starts from the source machine, not from the asset that was on view when the pane
// was hidden. Hiding also empties the listener's asset id, as no document is shown any more.
void FixedContentViewer::setAssetVisible(bool visible)
{
   if (visible == isAssetVisible())
      return;
   if (visible) {
      createSourceViewer(Zb::Ptr<Vob>());
   } else {
      GlobManager::instance()->recordAction(41, WidgetPosition());
      destroyPreview();
      DocumentListener::setAssetID(Cookie());
   }
   redisplay();
}

bool FixedContentViewer::canAccept(const Cookie& asset) const
{
   return asset.kind() == Cookie::eDocument || asset.kind() == Cookie::eEdit;
}

// An edit preview already open keeps its own vob and loads only the edit, and its answer is
// returned. Otherwise the pane is rebuilt around the given vob itself, with null falling back to
// the source machine.
bool FixedContentViewer::acceptEdit(Vob* vob)
{
   if (preview_ && preview_->getAssetID().kind() == Cookie::eEdit)
      return preview_->acceptEdit(vob);
   destroyPreview();
   createSourceViewer(Zb::Ptr<Vob>(vob));
   redisplay();
   DocumentListener::setAssetID(Cookie());
   return true;
}

// Reuses an open document preview, or replaces whatever is in the pane. Either way the listener's
// asset id is moved to the new document, so later modifications reported here concern the one on
// show.
bool FixedContentViewer::acceptDocument(const Zb::Ptr<Document>& document)
{
   if (!document)
      return false;
   if (preview_ && preview_->getAssetID().kind() == Cookie::eDocument) {
      const bool taken = preview_->acceptDocument(document);
      DocumentListener::setAssetID(document->getCookie());
      return taken;
   }
   destroyPreview();
   createDocumentViewer(document->getCookie());
   redisplay();
   DocumentListener::setAssetID(document->getCookie());
   return true;
}

bool FixedContentViewer::requestShowMetadata(const UIString& tab)
{
   return preview_ && preview_->requestShowMetadata(tab);
}

Cookie FixedContentViewer::getAssetID() const
{
   return preview_ ? preview_->getAssetID() : Cookie();
}

// The content manager adds its settings to the same block, which can come back as the config given
// to the constructor.
void FixedContentViewer::dump(configb& settings) const
{
   settings.set("SourceVisible", isAssetVisible() ? "true" : "false");
   if (contentManager_)
      contentManager_->dump(settings);
}

int FixedContentViewer::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.data_ && handleDataMessageEvent(event.message_, event.sender_, event.data_))
      return 1;
   return SpaceDivider::handleEvent(event);
}

// Goes by the type of the data and ignores message text and sender. The tile test comes first, so
// an item that is both a tile with a vob and an asset container is taken as an edit. A document
// cookie that the manager cannot resolve gives false.
bool FixedContentViewer::handleDataMessageEvent(const LightweightString<char>&, Glob*, const Zb::Ptr<iObject>& data)
{
   const Zb::Ptr<iDragDropDestination::AcceptanceRequest> request =
      Zb::dynamicCast<iDragDropDestination::AcceptanceRequest>(data);
   if (!request)
      return false;
   DragDropItem* item = request->getItem();
   if (auto* tile = dynamic_cast<TileView*>(item); tile && tile->getVob())
      return acceptEdit(tile->getVob());
   if (auto* asset = dynamic_cast<iAssetContainer*>(item); asset && asset->getAssetID().kind() == Cookie::eDocument)
      if (const Zb::Ptr<Document> document = DocumentManager::instance()->getDocument(asset->getAssetID()))
         return acceptDocument(document);
   return false;
}

// Only a deletion matters: the preview of the deleted document gives way to an empty clip under a
// new view id.
void FixedContentViewer::handleModifications(const ContainerManagerBase::Modification<Document>& modification)
{
   if (!modification.getModifications().includes(ContainerBase::Modifications::eDeleted))
      return;
   const EditModifier clip = createEmptyClip();
   const Zb::Ptr<Vob> vob =
      clip.getEdit() ? VobManager::createVob(clip.getEdit()->getCookie(), Vob::makeUniqueID()) : Zb::Ptr<Vob>();
   // Checked before anything is destroyed, so if no clip or vob could be made the present preview
   // stays in place.
   if (!vob)
      return;
   destroyPreview();
   createSourceViewer(vob);
   DocumentListener::setAssetID(Cookie());
   redisplay();
}

// Source and record pair -----------------------------------------------------------------------

SourceRecordViewerPanel* SourceRecordViewerPanel::instance_ = nullptr;

SourceRecordViewerPanel::InitArgs::InitArgs(const Zb::Ptr<Vob>& source, const Zb::Ptr<Vob>& record, bool visible, int w, int h)
   : StandardPanel::InitArgs(w, h), sourceVob(source), recordVob(record), sourceVisible(visible)
{
}

SourceRecordViewerPanel::SourceRecordViewerPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("SourceRecordViewerPanel");
   setBorder(StandardPanel::Border(0, 0, 0));
   if (args.sourceVisible)
      makeSourceViewer(args.sourceVob);
   recordViewer_ = createChild<FixedRecordViewer>(FixedViewer::InitArgs(args.recordVob, FixedViewer::kAllFeatures),
                                                  Glob::UserBottomRight(0, 0));
   // Waits until the viewers exist, because without a record viewer resize only sets the panel's
   // size and places nothing.
   resize(double(width()), double(height()));
   instance_ = this;
}

// The comparison matters when a newer panel was built before this one is destroyed: instance_ then
// belongs to the newer one and must be kept.
SourceRecordViewerPanel::~SourceRecordViewerPanel()
{
   if (instance_ == this)
      instance_ = nullptr;
}

void SourceRecordViewerPanel::makeSourceViewer(const Zb::Ptr<Vob>& vob)
{
   sourceViewer_ = createChild<FixedViewer>(FixedViewer::InitArgs(vob, FixedViewer::kPairSource), Glob::UserBottomLeft(0, 0));
   sourceViewer_->addCloseWidget(guarded(this, Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
                                                  new MethodCallback<SourceRecordViewerPanel, NotifyMsg, int>(
                                                     this, &SourceRecordViewerPanel::handleSourcePoot))));
}

// Splits the width evenly after taking off the splitter: 1010 with a splitter of 10 gives 500
// each. A width below the splitter's gives 0, not a negative size.
void SourceRecordViewerPanel::layViewers(int width, int height)
{
   if (!recordViewer_)
      return;
   if (sourceViewer_) {
      const int t = Splitter::calcThickness();
      const int each = (std::max(width, t) - t) / 2;
      sourceViewer_->resize(each, height);
      recordViewer_->resize(each, height);
      sourceViewer_->setPos(0, 0);
      // Uses the width the source viewer really has, which need not be the one asked for.
      recordViewer_->setPos(sourceViewer_->width() + t, 0);
   } else {
      recordViewer_->resize(width, height);
      recordViewer_->setPos(0, 0);
   }
}

// Sizes the viewers first, then the panel from the result. With both viewers the panel is at least
// wide enough for them and the splitter; with the record viewer alone it takes exactly that
// viewer's size, whatever was asked for.
void SourceRecordViewerPanel::resize(double w, double h)
{
   const int width = int(std::clamp(w, 0.0, 65535.0));
   const int height = int(std::clamp(h, 0.0, 65535.0));
   if (!recordViewer_) {
      Glob::resize(width, height);
      return;
   }
   layViewers(width, height);
   if (sourceViewer_)
      Glob::resize(std::max(width, sourceViewer_->width() + recordViewer_->width() + Splitter::calcThickness()),
                   std::max(height, sourceViewer_->height()));
   else
      Glob::resize(recordViewer_->width(), recordViewer_->height());
}

// Calls layViewers and not resize, which would set the panel's own size again from within a size
// change.
void SourceRecordViewerPanel::resized()
{
   StandardPanel::resized();
   layViewers(width(), height());
}

void SourceRecordViewerPanel::draw()
{
   if (!recordViewer_)
      return;
   const NormalisedRGB shade = UifStd::getColourScheme().window(3);
   const int t = Splitter::calcThickness();
   const int cw = sourceViewer_ ? 2 * recordViewer_->width() + t : recordViewer_->width();
   const int ch = recordViewer_->height();
   if (ch < height()) {
      // The extra pixel makes up for the halving: a spare height of 99 gives two bands of 50,
      // where 49 each would leave a row unpainted.
      const int band = (height() - ch) / 2 + 1;
      fillRect(0, 0, width(), band, shade);
      fillRect(0, height() - band, width(), height(), shade);
   }
   if (cw < width()) {
      const int band = (width() - cw + 1) / 2;
      fillRect(0, 0, band, height(), shade);
      fillRect(width() - band, 0, width(), height(), shade);
   }
   if (sourceViewer_)
      fillRect(sourceViewer_->width(), 0, sourceViewer_->width() + t + 1, height(), shade);
}

void SourceRecordViewerPanel::dump(configb& settings) const
{
   settings.set("SourceVisible", isAssetVisible() ? "true" : "false");
}

bool SourceRecordViewerPanel::isAssetVisible() const
{
   return sourceViewer_ != nullptr;
}

// Does nothing without a record viewer, as both new sizes build on the pair. Showing widens the
// panel to hold two viewers of the record viewer's width: 500 each and a splitter of 10 need 1010.
// Hiding shrinks it to the width one viewer takes at the present height.
void SourceRecordViewerPanel::setAssetVisible(bool visible)
{
   if (visible == isAssetVisible() || !recordViewer_)
      return;
   XY<int> size;
   if (visible) {
      makeSourceViewer(Vob::getSourceMachine());
      size = XY<int>(std::max(width(), 2 * recordViewer_->width() + Splitter::calcThickness()), height());
   } else {
      Glob* source = sourceViewer_;
      // Cleared before the delete, so code reached while the viewer is being destroyed already
      // finds the source hidden.
      sourceViewer_ = nullptr;
      delete source;
      size = XY<int>(FixedViewer::calcWidth((unsigned short)std::clamp(height(), 0, 65535), FixedViewer::kAllFeatures), height());
   }
   resize(double(size.x), double(size.y));
   redraw();
}

bool SourceRecordViewerPanel::canAccept(const Cookie& asset) const
{
   return asset.kind() == Cookie::eEdit;
}

// A null vob is accepted only while the source is hidden, where it just shows the source machine;
// with the source visible it gives false.
bool SourceRecordViewerPanel::acceptEdit(Vob* vob)
{
   // A hidden source side is shown and then takes the edit: the first request loads it.
   if (!sourceViewer_) {
      setAssetVisible(true);
      if (!vob)
         return true;
   }
   // The viewer can still be null here, since setAssetVisible does nothing when there is no record
   // viewer.
   if (!vob || !sourceViewer_)
      return false;
   if (TileView* tile = vob->findClientTyped<TileView>()) {
      sourceViewer_->accept(tile, iDragDropDestination::eDropReason(2));
      return true;
   }
   VobManager::saveViewStateInEdit(Zb::Ptr<Vob>(vob));
   if (Vob* source = sourceViewer_->getVob())
      source->set_edit_cookie(vob->getCookie(), false);
   sourceViewer_->redraw();
   return true;
}

// Works on the panel in instance_, the one built last, and gives false when there is none.
bool SourceRecordViewerPanel::requestShowMetadata(const UIString& tab)
{
   return instance_ && instance_->toggleMetadataPanel(tab);
}

// Picks the viewer whose vob is the current play machine, trying the record side first. False when
// there is no play machine or neither viewer shows it.
bool SourceRecordViewerPanel::toggleMetadataPanel(const UIString& tab)
{
   const Zb::Ptr<Vob> play = Vob::getPlayMachine();
   if (!play)
      return false;
   if (recordViewer_ && recordViewer_->getVob() == play.get()) {
      recordViewer_->toggleMetadataPanel(tab);
      return true;
   }
   if (sourceViewer_ && sourceViewer_->getVob() == play.get()) {
      sourceViewer_->toggleMetadataPanel(tab);
      return true;
   }
   return false;
}

// Speaks for the source side only; a hidden source gives an empty cookie even though the record
// viewer shows an edit.
Cookie SourceRecordViewerPanel::getAssetID() const
{
   return sourceViewer_ ? sourceViewer_->getAssetID() : Cookie();
}

int SourceRecordViewerPanel::handleSourcePoot(const NotifyMsg&)
{
   setAssetVisible(false);
   return 0;
}
