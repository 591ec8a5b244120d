/*
 * Extends the toolkit's viewer with undo, redo, voice-over and join controls, a lock button and a
 * metadata pane that unfolds between ruler and picture. init builds the children chosen by the
 * display options, so later code tests their pointers before use. The pane's height is the shared
 * state: getAreaForImages derives the picture's top from it, and reshape places splitter and pane
 * from that top. Drops exchange the view or its edit, and drags leave as a tile or, from the
 * record viewer, as files. Whether a viewer is the record viewer is decided by its current view,
 * not by its class.
 */
#include "project/layouts/FixedViewer.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/MetadataPanels.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/Tools.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/importexport/DragDropExporter.h"
#include "outside/media/TransitStatus.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/CommandButton.h"
#include "outside/toolkit/DragFilesToOS.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/utility/EditorPreferences.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/texts/EditorTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// One preference holds the pane's share for every viewer, so the height chosen in one is used the
// next time a pane opens in another.
const char* const kMetadataPanelSize = "Metadata panel size";

// A 16-bit size: below 0 it stops at 0, above the range at its top, never wrapping.
unsigned short u16(long value)
{
   return (unsigned short)std::clamp(value, 0L, 65535L);
}

int row()
{
   return UifStd::getRowHeight();
}
int gap()
{
   return UifStd::getWidgetGap();
}
int indent()
{
   return UifStd::getIndentWidth();
}

// The picture's least height, by which the pane may never push it: a small tile's.
int tileHeight()
{
   return ImageSizeUtils::calcTileSize(1, true, !ImageSizeUtils::compactTiles()).y;
}

// Used by init and by the static size calculations alike, so that a size computed before a viewer
// exists fits the border it will get.
StandardPanel::Border viewerBorder()
{
   StandardPanel::Border border = StandardPanel::getDefaultBorder();
   border.size_ = 2 * gap();
   return border;
}

// The share of the free height an opening pane takes: a number in 0..1, 1 when the stored
// text is missing or no such number.
double metadataPanelShare()
{
   const LightweightString<char> text = prefs().getPreference(kMetadataPanelSize, "");
   if (text.empty())
      return 1.0;
   char* end = nullptr;
   const double value = std::strtod(text.c_str(), &end);
   // The whole text must be a number: "0.5" passes, while "0.5x" stops at the x and is refused.
   // The finite test is needed because strtod also reads "nan" and "inf".
   if (end == text.c_str() || *end != 0 || !std::isfinite(value) || value < 0 || value > 1)
      return 1.0;
   return value;
}

void setMetadataPanelShare(double share)
{
   char text[32];
   // Six significant digits are kept, so one third is stored as "0.333333".
   std::snprintf(text, sizeof text, "%g", std::clamp(share, 0.0, 1.0));
   prefs().setPreference(kMetadataPanelSize, text);
}

// Wraps a member function as a callback that checks the object's id stamp first. The widget
// holding the callback may outlive the object, and the raw object pointer must not be used then.
template <class Obj>
Zb::Ptr<iCallbackBase<int, NotifyMsg>> guarded(Obj* object, int (Obj::*method)(const NotifyMsg&), bool runNow,
                                               const IdStamp& stamp)
{
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new UIThreadCallback<NotifyMsg>(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Obj, NotifyMsg, int>(object, method)), runNow,
      EventHandlerExistenceCheck(stamp)));
}

// The viewer takes the edit focus: its view becomes the play machine.
void claimFocus(Vob* vob)
{
   if (vob)
      VobManager::setPlayMachine(vob, true);
}

configb withAllFeatures(const configb& settings)
{
   // Works on a copy, so the settings passed in stay as they were; the option mask is stored as
   // decimal text.
   configb copy(settings);
   copy.set("DisplayOptions", LightweightString<char>(std::to_string(FixedViewer::kAllFeatures).c_str()));
   return copy;
}

} // namespace

// Construction ---------------------------------------------------------------------------------

FixedViewer::FixedViewer(const InitArgs& args) : Viewer(args)
{
   init();
}

FixedViewer::FixedViewer(const configb& settings, unsigned short width, unsigned short height)
   : Viewer(settings, width, height)
{
   init();
}

FixedViewer::~FixedViewer() = default;

Glob* FixedViewer::create(GlobCreationInfo* info)
{
   if (!info)
      return nullptr;
   // The caller's record is changed too: whatever display options it asked for are replaced by the
   // full set.
   info->config = withAllFeatures(info->config);
   return new FixedViewer(info->config, u16(info->width), u16(info->height));
}

// Shared by both constructors. The border comes before the children, and resized comes last, when
// the splitter and the pane exist and can be given their sizes.
void FixedViewer::init()
{
   setIdString("FixedViewer");
   Vob* vob = getVob();
   const bool readOnly = vob && vob->isReadOnly();
   const unsigned options = getDisplayOptions();

   setBorder(viewerBorder());
   setResizable(false);

   if (options & kUndoRedo) {
      ImageButton::InitArgs redo(getIconPath(L"redo.png"), "redo", 0, row());
      redo.fallbackGlyph = ZbTTF::eArrowRight;
      redoButton_ = createChild<ImageButton>(redo);
      redoButton_->setContextString(resourceStrW(EditorTexts::kRedo));
      ImageButton::InitArgs undo(getIconPath(L"undo.png"), "undo", 0, row());
      undo.fallbackGlyph = ZbTTF::eArrowLeft;
      undoButton_ = createChild<ImageButton>(undo);
      undoButton_->setContextString(resourceStrW(EditorTexts::kUndo));
      if (readOnly) {
         undoButton_->setActive(false);
         redoButton_->setActive(false);
      }
   }

   if (options & kVoiceOver) {
      using VoiceOverButton = DropDownButtonEx<VoiceOverPanel>;
      voiceOverButton_ = createChild<VoiceOverButton>(
         VoiceOverButton::InitArgs(DropDownButtonInitArgs(false, row(), row()), VoiceOverPanel::InitArgs(Zb::Ptr<Vob>(vob))));
      voiceOverButton_->setDropDownPlacement(3, 4);
      // A click on the drop-down is reported to this viewer, which answers it in
      // handleMessageEvent by taking the focus.
      voiceOverButton_->setTellsParentOfClicks(true);
      voiceOverButton_->setContextString(resourceStrW(EditorTexts::kVoiceOver));
      voiceOverButton_->setActive(!readOnly);
   }

   if (options & kJoinPreview) {
      // Both buttons get the width of the "unjoin" text plus an indent on either side, but at
      // least one row: a text of 50 with an indent of 2 gives 54.
      const int w = std::max(row(), UifStd::calcTextWidth(resourceStrW(EditorTexts::kUnjoin)) + 2 * indent());
      joinButton_ = createChild<CommandButton>(CommandButton::InitArgs(UIString(ResId(EditorTexts::kJoin)), "Join/Unjoin",
                                                                       nullptr, LightweightString<char>(), w, row()));
      previewButton_ = createChild<CommandButton>(CommandButton::InitArgs(UIString(ResId(EditorTexts::kPreview)), "Preview",
                                                                          nullptr, LightweightString<char>(), w, row()));
      // Both stay hidden until handleModifications finds unjoined cuts in the view.
      joinButton_->setVisible(false);
      previewButton_->setVisible(false);
      joinButton_->setCallback(WidgetCallback(guarded(this, &FixedViewer::join, true, idStamp()), LightweightString<char>()));
   }

   if (iPermissionsManager* permissions = iPermissionsManager::instance())
      if (!permissions->getCurrentUser().userName_.empty()) {
         // The lock button is made just for a user with a name. This position holds while there is
         // no close button; with one, reshape moves the lock beside it.
         makeLockButton(2 * indent(), 2 * indent(), XY<int>(5 * row(), row()));
      }

   // The pane takes its width from the ruler, so without a ruler neither the pane nor its splitter
   // is built.
   if ((options & kMetadataPane) && ruler_) {
      splitter_ = createChild<ViewerSplitter>(
         Splitter::InitArgs(0, std::max(0, width() - 4 * indent()), guarded(this, &FixedViewer::handleSplitter, false, idStamp())));
      const ViewerMetadataPanel::InitArgs paneArgs(LogMetadataPanel::InitArgs(ruler_->width(), 0, 180, Zb::Ptr<Vob>(vob), 7),
                                                   guarded(this, &FixedViewer::handleFlipSize, false, idStamp()));
      metadataPane_ = createChild<ViewerMetadataPanel>(paneArgs);
      metadataPane_->createContents(Zb::Ptr<Vob>(vob), isRecordViewer() ? 8 : 12);
      metadataPane_->setVisible(false);
      // Flag 1 marks the splitter as folded; contextString reads it to offer the unfolding hint.
      splitter_->setSizeFlag(1);
   }
   resized();
}

// Sizes ----------------------------------------------------------------------------------------

unsigned short FixedViewer::calcHeight(unsigned short width, unsigned options)
{
   const BorderSizes b = calcBorderSizes(options, viewerBorder());
   // The picture is 16:9 within the width left by indents and borders. With indent 2, gap 4, ruler
   // 20 and borders of 8, a width of 660 leaves 640 by 360 and a height of 404, or 416 with the
   // pane's splitter.
   const long picture = std::max(0L, long(width) - 2 * indent() - b.left - b.right) * 9 / 16;
   long h = TimecodeRuler::calcHeight() + 2 * indent() + gap() + b.top + b.bottom + picture;
   if (options & kMetadataPane)
      h += 3 * gap();
   return u16(h);
}

unsigned short FixedViewer::calcWidth(unsigned short height, unsigned options)
{
   const BorderSizes b = calcBorderSizes(options, viewerBorder());
   // The reverse of calcHeight: with the same numbers a height of 416 less 56 leaves 360, so 640
   // for the picture and 660 in all. Any part added to one calculation must be added to the other.
   // Division rounds down, so a trip through both can lose a little: a picture width of 641 comes
   // back as 640.
   long fixed = TimecodeRuler::calcHeight() + gap() + 2 * indent() + b.top + b.bottom;
   if (options & kMetadataPane)
      fixed += 3 * gap();
   return u16(2 * indent() + b.left + b.right + std::max(0L, long(height) - fixed) * 16 / 9);
}

XY<int> FixedViewer::calcMinimumSize(unsigned options, const StandardPanel::Border& border)
{
   XY<int> size = Viewer::calcMinimumSize(options, 0, border);
   // Extra width for the buttons on the ruler's row, one row for each, and extra height for the
   // splitter, which is there even when the pane is folded.
   if (options & kVoiceOver)
      size.x += row();
   if (options & kUndoRedo)
      size.x += 2 * row();
   if (options & kMetadataPane)
      size.y += 3 * gap();
   return size;
}

XY<int> FixedViewer::calcMinimumSize() const
{
   return calcMinimumSize(getDisplayOptions(), getBorder());
}

unsigned short FixedViewer::calcSplitterWidth() const
{
   return u16(long(width()) - 4 * indent());
}

unsigned short FixedViewer::calcSplitterHeight()
{
   return u16(3 * gap());
}

Zb::Rectangle<int> FixedViewer::getAreaForImages() const
{
   Zb::Rectangle<int> area = Viewer::getAreaForImages();
   if (metadataPane_) {
      // Makes room for the splitter and, when open, the pane. With gap 4 and a base top of 30, a
      // pane of 100 puts the picture at 142, and reshape then places the splitter at 130 and the
      // pane at 30. A folded pane puts the picture at 38.
      area.y0 += 2 * gap();
      if (metadataPane_->height() != 0)
         area.y0 += metadataPane_->height() + gap();
      // In a very low viewer the area shrinks to nothing instead of turning upside down.
      area.y0 = std::min(area.y0, area.y1);
   }
   return area;
}

void FixedViewer::resized()
{
   if (splitter_)
      splitter_->resize(calcSplitterWidth(), calcSplitterHeight());
   if (metadataPane_ && ruler_) {
      const BorderSizes b = calcBorderSizes(getDisplayOptions(), getBorder());
      // The height left once the fixed parts and the least picture have theirs. The pane is cut
      // down to it but not enlarged: with room for 300 a pane of 350 becomes 300 and one of 200
      // stays. Negative room becomes 0 through u16.
      const long room =
         long(height()) - (5 * gap() + TimecodeRuler::calcHeight() + 2 * indent() + b.top + b.bottom + tileHeight());
      metadataPane_->resize(ruler_->width(), u16(std::min(long(metadataPane_->height()), room)));
   }
   // The base comes after the pane, so a layout done there finds the pane's height already
   // limited.
   Viewer::resized();
}

void FixedViewer::reshape()
{
   // The base must lay out first, because everything below starts from the positions it gave the
   // ruler and the anchor.
   Viewer::reshape();
   if (voiceOverButton_ && anchor_) {
      // The drop-down takes one gap and its width from the end of the ruler's row.
      anchor_->resize(std::max(0, anchor_->width() - gap() - voiceOverButton_->width()), anchor_->height());
      // With an anchor of 200, a gap of 4 and a button of 20, the anchor is cut to 176 and the
      // button starts 180 from the anchor's left edge.
      voiceOverButton_->setPos(anchor_->xpos() + anchor_->width() + gap(), anchor_->ypos());
   }
   const Zb::Rectangle<int> area = getAreaForImages();
   if (splitter_) {
      splitter_->setPos((width() - splitter_->width()) / 2, std::max(0, area.y0 - 3 * gap()));
      // The pane is exactly as wide as the ruler, whose width the reshape just set.
      if (metadataPane_ && ruler_) {
         if (metadataPane_->width() != ruler_->width())
            metadataPane_->resize(ruler_->width(), metadataPane_->height());
         metadataPane_->setPos(ruler_->xpos(), std::max(0, splitter_->ypos() - metadataPane_->height()));
      }
   }
   if (joinButton_ && previewButton_) {
      // Side by side in the middle of the picture's lower part.
      const int y = area.y0 + std::min(4 * row(), std::max(0, (area.y1 - area.y0 - row()) / 2));
      // The row stands four rows below the picture's top, or at its middle if that is higher: with
      // rows of 20, a picture 400 high gives an offset of 80 and one 100 high gives 40.
      joinButton_->setPos(width() / 2, y);
      previewButton_->setPos(std::max(0, width() / 2 - gap() - previewButton_->width()), y);
   }
   Button* close = getCloseButton();
   if (close)
      close->setPos(std::max(0, width() - close->width() - indent()), std::max(0, height() - close->height() - indent()));
   // The lock is placed from the close button, so the close button has to be positioned first.
   if (close && lockButton_)
      lockButton_->setPos(std::max(0, close->xpos() - gap() - lockButton_->width()), close->ypos());
}

// Controls -------------------------------------------------------------------------------------

void FixedViewer::addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   // A second call changes nothing, so the first callback stays in force.
   if (getCloseButton())
      return;
   addStandardWidgets(1);
   Button* button = getCloseButton();
   if (!button)
      return;
   button->setCallback(WidgetCallback(callback, LightweightString<char>()));
   button->setContextString(resourceStrW(EditorTexts::kCloseViewer));
   // The new button has no place yet; reshape puts it in the corner and moves the lock button next
   // to it.
   reshape();
}

bool FixedViewer::isRecordViewer() const
{
   const Zb::Ptr<Vob> record = Vob::getRecordMachine();
   // Compares the views themselves, so the answer changes when another view becomes the record
   // machine. Without a record machine it is false, even for a viewer that has no view.
   return record && record.get() == getVob();
}

bool FixedViewer::isMetadataPanelOpen() const
{
   // A height of 0 is what closed means; the code reads this rather than the pane's visibility.
   return metadataPane_ && metadataPane_->height() != 0;
}

int FixedViewer::join(const NotifyMsg&)
{
   if (Vob* vob = getVob())
      vob->toggleSelectAll();
   return 0;
}

void FixedViewer::applyPaneHeight(int height)
{
   if (!metadataPane_)
      return;
   // Keeps the height, the visibility and the splitter's folded flag in step, so a change of the
   // pane's height by the user or by code should come through here. A height of 0 closes the pane.
   metadataPane_->resize(metadataPane_->width(), u16(height));
   metadataPane_->setVisible(height != 0);
   if (splitter_)
      splitter_->setSizeFlag(height != 0 ? 0 : 1);
   reshape();
   redraw();
}

void FixedViewer::toggleMetadataPanel(const UIString& tab)
{
   if (!metadataPane_ || !ruler_)
      return;
   LogMetadataPanel* panel = metadataPane_->getMetadataPanel();
   const LightweightString<wchar_t> name = tab.getString();
   int height = 0;
   // An open pane on another tab just switches to the tab asked for. Open on that same tab it
   // closes, since the height is still 0, and a closed pane opens on it.
   if (isMetadataPanelOpen()) {
      if (panel && panel->getCurrentTabName() != name) {
         panel->selectPage(name, true, false);
         return;
      }
   } else {
      // The free height runs from below the ruler and the splitter down to the least picture. With
      // the ruler ending at 40, the user area at 600, a tile of 100 and a gap of 4 it is 448, and
      // a share of 0.5 opens the pane at 224.
      const long free = long(getY() + getUserArea().y1) - (ruler_->getY() + ruler_->height() + tileHeight() + 3 * gap());
      height = int(u16(long(metadataPanelShare() * double(std::max(0L, free)))));
      if (panel)
         panel->selectPage(name, false, false);
   }
   applyPaneHeight(height);
}

void FixedViewer::hideMetadataPanel()
{
   if (!isMetadataPanelOpen())
      return;
   LogMetadataPanel* panel = metadataPane_->getMetadataPanel();
   // Asking for the tab already shown leads toggleMetadataPanel into its closing branch; any other
   // name would switch pages and leave the pane open.
   toggleMetadataPanel(UIString(panel ? panel->getCurrentTabName() : LightweightString<wchar_t>()));
}

int FixedViewer::handleFlipSize(const NotifyMsg&)
{
   hideMetadataPanel();
   return 0;
}

int FixedViewer::handleSplitter(const NotifyMsg& message)
{
   const Zb::Ptr<Splitter::Event> event = message.getData<Splitter::Event>();
   if (!event || !metadataPane_ || !ruler_)
      return 0;
   // A press just takes the focus; the pane's height changes with the later events.
   if (event->type_ == Splitter::Event::ePress) {
      const Zb::Ptr<Vob> play = Vob::getPlayMachine();
      if (getVob() && play.get() != getVob())
         VobManager::setPlayMachine(getVob(), true);
      return 0;
   }
   // The pointer's position is in root coordinates, so both limits are too. The span between them
   // equals the free height in toggleMetadataPanel, which lets a share saved here be applied
   // there.
   const long base = long(ruler_->getY()) + ruler_->height() + 3 * gap();
   const long top = long(getY()) + getUserArea().y1 - tileHeight();
   long h = std::max(0L, std::min(top, long(event->position_)) - base);
   // The first three gaps of travel leave the pane folded and are then taken off the height: with
   // gap 4, a pointer 10 below the base gives 0 and one 112 below gives 100.
   h = h <= 3 * gap() ? 0 : h - 3 * gap();
   if (event->type_ == Splitter::Event::eRelease) {
      const long span = top - base;
      // On release, a pane too low for a file card snaps shut and the saved share is left alone.
      // Otherwise the share comes from the height the pane has at this moment: 224 in a span of
      // 448 saves 0.5.
      if (h < ViewerMetadataPanel::calcMinFileCardHeight())
         h = 0;
      else if (span > 0)
         setMetadataPanelShare(double(metadataPane_->height()) / double(span));
      const XY<int>& moved = event->displacement_;
      const double distance = std::sqrt(double(moved.x) * moved.x + double(moved.y) * moved.y);
      // A release less than a gap from the press counts as a click and toggles the pane,
      // overriding the height worked out above. The distance is cut to a whole number, so with gap
      // 4 a move of (3, 2), about 3.6, is a click and one of (4, 0) is a drag.
      if (long(distance) < gap())
         h = isMetadataPanelOpen() ? 0 : long(metadataPanelShare() * double(std::max(0L, span)));
   }
   applyPaneHeight(int(u16(h)));
   return 0;
}

LightweightString<wchar_t> FixedViewer::contextString(int x, int y, CanvasClient* client) const
{
   // The hint is for the folded splitter alone. The placeholder in its text is replaced by the
   // name of the edit's log type, or by nothing when there is no edit.
   if (splitter_ && client == static_cast<CanvasClient*>(splitter_) && splitter_->getSizeFlag() == 1) {
      LightweightString<wchar_t> text = resourceStrW(EditorTexts::kClickToUnfold);
      const EditPtr edit = getEdit();
      const LightweightString<wchar_t> type = edit ? getDisplayString(edit->getLogType(), false, 1) : LightweightString<wchar_t>();
      static const wchar_t pattern[] = L"$LOGTYPE$";
      text.substitute(pattern, unsigned(std::wcslen(pattern)), type.c_str(), unsigned(type.size()));
      return text;
   }
   return Viewer::contextString(x, y, client);
}

// Messages, menu, modifications ----------------------------------------------------------------

bool FixedViewer::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   (void)sender;
   if (message == "ddBtnClickMsg") {
      const Zb::Ptr<Vob> play = Vob::getPlayMachine();
      // Claiming the focus is skipped when this view already has it. The message counts as handled
      // either way.
      if (play.get() != getVob())
         claimFocus(getVob());
      return true;
   }
   return false;
}

void FixedViewer::reviewMenu(const Event* event)
{
   const EditPtr edit = getEdit();
   // A hidden edit gets no menu at all.
   if (edit && edit->isHidden())
      return;
   Viewer::reviewMenu(event);
}

void FixedViewer::handleModifications(const EditModifications& edits, const VobModification& vobModification)
{
   // Just a batch of exactly one change, of kind 1, is recorded, and the undo button must exist
   // because the recorded position is anchored to it.
   if (edits.getChanges().size() == 1 && edits.getChanges().front().getKind() == 1 && undoButton_)
      {
      WidgetPosition at;
      at.relativity = 1;
      at.anchor = undoButton_;
      GlobManager::instance()->recordAction(27, at);
   }

   if (edits.includes(10)) {
      // This reference keeps the old view alive while its clients are moved off it.
      const Zb::Ptr<Vob> old(getVob());
      if (!old)
         return;
      if (isRecordViewer()) {
         // The record viewer falls back to a view of the project's initial sequence, any other
         // viewer to a view of a new empty clip. If no new view can be made, the method returns
         // before changing anything.
         const EditPtr sequence = FixedLayoutProjectView::getInitialSequence();
         const Zb::Ptr<Vob> fresh = sequence ? VobManager::createVob(sequence->getCookie(), Vob::makeUniqueID()) : Zb::Ptr<Vob>();
         if (!fresh)
            return;
         // The new view takes the role before the clients move, so a client that looks up the
         // record machine during the transfer finds the view it is moving to.
         Vob::setRecordMachine(fresh);
         Vob::transferClients(old, fresh, 8);
      } else {
         const EditModifier clip = createEmptyClip();
         const Zb::Ptr<Vob> fresh =
            clip.getEdit() ? VobManager::createVob(clip.getEdit()->getCookie(), Vob::makeUniqueID()) : Zb::Ptr<Vob>();
         if (!fresh)
            return;
         // The source role moves along just when the old view held it; another viewer's source
         // machine is left alone.
         if (Vob::getSourceMachine() == old)
            Vob::setSourceMachine(fresh);
         Vob::transferClients(old, fresh, 8);
      }
      redraw();
      // The view has been exchanged, so this batch of changes, which concerned the old one, is not
      // passed to the base class.
      return;
   }

   Vob* vob = getVob();
   if (edits.includes(24) || (vobModification.getFlags() & VobModification::eRedrawNeeded)) {
      // A viewer without a view counts as not editable, so its buttons go inactive. The buttons
      // are optional, hence the null test in the loop.
      const bool editable = vob && !vob->isReadOnly();
      for (Glob* button : {static_cast<Glob*>(redoButton_), static_cast<Glob*>(undoButton_), static_cast<Glob*>(voiceOverButton_)})
         if (button)
            button->setActive(editable);
   }

   if (vob && vob->getEdit()) {
      const bool unjoined = vob->anyUnjoinedCuts();
      // Acts on the change of state and not on every modification, so the pane is closed once when
      // unjoined cuts appear; the user can open it again while they last.
      if (unjoined && joinButton_ && !joinButton_->isVisible()) {
         hideMetadataPanel();
         joinButton_->setVisible(true);
         if (previewButton_)
            previewButton_->setVisible(true);
      } else if (!unjoined && joinButton_ && joinButton_->isVisible()) {
         joinButton_->setVisible(false);
         if (previewButton_)
            previewButton_->setVisible(false);
      }
   }
   Viewer::handleModifications(edits, vobModification);
}

void FixedViewer::drawFrame()
{
   const Zb::Rectangle<int> frame = getFrameRect();
   const NormalisedRGB colour = EditGlob::getFrameColour(getVob(), UifStd::getColourScheme().window(3));
   // Paints a strip one indent high, one indent below the frame: with an indent of 2 and a frame
   // ending at 300 it covers 302 to 304.
   Glob::fillRect(frame.x0, frame.y1 + indent(), frame.x1, frame.y1 + 2 * indent(), colour);
}

// Drops ----------------------------------------------------------------------------------------

bool FixedViewer::canAccept(DragDropItem* item, eDropReason reason) const
{
   // Refuses the tile that this viewer itself handed out in create, so a drag that ends where it
   // began changes nothing.
   if (!item || (dragged_.valid() && dragged_.get() == item))
      return false;
   auto* container = dynamic_cast<iEditContainer*>(item);
   if (!container)
      return Viewer::canAccept(item, reason);
   const EditPtr edit = container->getEdit();
   if (!edit)
      return false;
   // Outside the record viewer any edit will do, as long as its container is not dynamic.
   if (!isRecordViewer())
      return !container->isDynamic();
   if (edit->getLogType() == eLogSequence) {
      // A sequence can go into the record viewer unless it is the clipboard. Other edits are let
      // in when the current view can be written to.
      const Cookie clipboard = get_clipboard_cookie(false);
      return clipboard.isNull() || edit->getCookie().compare(clipboard) != 0;
   }
   const Vob* vob = getVob();
   return vob && !vob->isReadOnly();
}

bool FixedViewer::accept(DragDropItem* item, eDropReason reason)
{
   // A dragged item is a widget; without one there is nothing this viewer handles.
   auto* widget = dynamic_cast<Glob*>(item);
   if (!widget)
      return false;
   // Noted before the drop is carried out, because the widget is told to close at the end if it
   // had no parent.
   const bool floating = widget->parent() == nullptr;
   auto* container = dynamic_cast<iEditContainer*>(item);
   if (!container || container->isDynamic() || !container->getEdit())
      return Viewer::accept(item, reason);
   const EditPtr edit = container->getEdit();
   Vob* vob = getVob();
   // Playback is stopped before the view or its edit is exchanged.
   if (vob && vob->isPlaying())
      TransitStatus::manager()->stop();

   if (isRecordViewer()) {
      // Into the record viewer a sequence is opened in place of the current edit; a clip is left
      // to the base viewer.
      if (edit->getLogType() != eLogSequence)
         return Viewer::accept(item, reason);
      const Cookie clipboard = get_clipboard_cookie(false);
      // The clipboard is reported as taken but not opened, which matches its refusal in canAccept.
      if (!clipboard.isNull() && edit->getCookie() == clipboard)
         return true;
      bool flag = true;
      // For an item whose view has status 1, a viewer still showing that view turns the flag off.
      // With no such viewer the source machine is cleared and the flag stays on.
      if (auto* client = dynamic_cast<VobClient*>(item); client && client->getVob() && client->getVob()->hasStatus(1)) {
         if (client->getVob()->findClientTyped<Viewer>())
            flag = false;
         else
            Vob::setSourceMachine(Zb::Ptr<Vob>());
      }
      setEdit(container, flag);
      return true;
   }

   auto* client = dynamic_cast<VobClient*>(item);
   if (!client || !client->getVob()) {
      // The item has no view to take over, so just its edit is opened here.
      setEdit(container, false);
   } else if (vob) {
      const Zb::Ptr<Vob> old(vob);
      Zb::Ptr<Vob> target(client->getVob());
      // The record machine's view is not shared with this viewer: a second view of the same edit
      // is made, so the two can be used independently.
      if (target == Vob::getRecordMachine())
         target = VobManager::createVob(target->getCookie(), Vob::makeUniqueID());
      if (target) {
         // The flags tell the view's clients which roles were involved. The old view's roles give
         // 0x4000 for play, 0x1000 for source and 0x2000 for record; replacing a view that was
         // both play and source machine starts with 0x5020. The new view's roles add 0x800, 0x200
         // and 0x400.
         uint32_t flags = 0x20;
         if (old == Vob::getPlayMachine())
            flags |= 0x4000;
         if (old == Vob::getSourceMachine())
            flags |= 0x1000;
         if (old == Vob::getRecordMachine())
            flags |= 0x2000;
         // The metadata panel is looked up through the old view before the switch and then given
         // the new one, so panel and viewer go on showing the same clip.
         LogMetadataPanel* metadata = old->findClientTyped<LogMetadataPanel>();
         setVob(target);
         if (metadata)
            metadata->setVob(target);
         if (target == Vob::getPlayMachine())
            flags |= 0x800;
         if (target == Vob::getSourceMachine())
            flags |= 0x200;
         if (target == Vob::getRecordMachine())
            flags |= 0x400;
         target->addModification(VobModification(flags));
         // The focus is claimed after the flags are sent, so 0x800 appears just when the new view
         // was the play machine beforehand.
         claimFocus(target.get());
      }
   }
   if (floating)
      sendMsg(widget, this, "pootjustme");
   redraw();
   return true;
}

void FixedViewer::indicateAcceptability(DragDropItem* item, eAcceptance acceptance)
{
   // Items of type 9 get no indicator, and type 3 is left to the base viewer's own marking.
   if (item && item->dragDropType() == 9)
      return;
   auto* container = dynamic_cast<iEditContainer*>(item);
   const EditPtr edit = container ? container->getEdit() : EditPtr();
   if (item && item->dragDropType() == 3) {
      Viewer::indicateAcceptability(item, acceptance);
      return;
   }
   if (acceptance != eAcceptable) {
      dropIndicator_.deleteGlob();
      return;
   }
   // This is called repeatedly during a drag, so an indicator already on show is kept rather than
   // built again.
   if (dropIndicator_.valid())
      return;
   NormalisedRGB colour = getDropIndicatorColour();
   // The warning colour marks a drop on the record viewer that is not a plain sequence and so will
   // not simply be opened there.
   if (isRecordViewer() && container && (container->isDynamic() || !edit || edit->getLogType() != eLogSequence))
      colour = UifStd::getColourScheme().warningMark();
   dropIndicator_.set(makeDropIndicator(colour, getAcceptabilityIndicationRegion(), 1), true);
}

Zb::Rectangle<int> FixedViewer::getAcceptabilityIndicationRegion() const
{
   Zb::Rectangle<int> region = Viewer::getAcceptabilityIndicationRegion();
   region.y1 += indent();
   return region;
}

// Dragging out ---------------------------------------------------------------------------------

bool FixedViewer::handleMouseEvent(const Event& event)
{
   // False leaves the event to others. From here on the result is true: a significant drag with
   // the left button is used up even where no drag can start.
   if (!mouse_left_event(event) || !mouse_move_event(event) || !isMouseMoveSignificant(event))
      return false;
   if (DragDropManager::isDragging())
      return true;
   const Zb::Rectangle<int> picture = calcDisplayArea(0);
   // The mouse position is in root coordinates and the picture's area in the viewer's own: with
   // the viewer at x 500, a root x of 510 becomes 10.
   const int x = event.mouse_.root.x - getX(), y = event.mouse_.root.y - getY();
   if (x < picture.x0 || x > picture.x1 || y < picture.y0 || y > picture.y1)
      return true;
   const EditPtr edit = getEdit();
   if (!edit || edit->isEmpty(1))
      return true;
   dragOut(event.mouse_.root);
   return true;
}

void FixedViewer::dragOut(const XY<int>& root)
{
   if (!isRecordViewer()) {
      // Type 1 is the one type that canCreate admits and create builds a tile for.
      DragDropManager::beginDrag(this, 1, root);
      return;
   }
   iDragDropExporter* exporter = findPluginResource<iDragDropExporter>(23, 0);
   const Cookie cookie = getAssetID();
   // Without an exporter, an asset or its consent to be dragged, the gesture ends quietly with no
   // drag.
   if (!exporter || cookie.isNull() || !exporter->isDraggable(cookie))
      return;
   std::vector<Glib::DraggedFile> files;
   for (const Zb::Ptr<iFileHolder>& holder : exporter->getFilesForLogs(std::vector<Cookie>{cookie}))
      if (holder)
         files.push_back(Glib::DraggedFile{holder->getPath(), [holder] { return holder->waitForAvailability(); }});
   Glib::dragFilesToOS(files);
}

bool FixedViewer::canCreate(DragDropItemType type) const
{
   return type == 1;
}

DragDropItem* FixedViewer::create(DragDropItemType type, const XY<int>& position)
{
   Vob* vob = getVob();
   if (type != 1 || !vob)
      return nullptr;
   TileView::InitArgs args(Zb::Ptr<Vob>(vob), Zb::ImageSize::getDefaultTileSize(), 0);
   // The tile is offset so that the pointer lies over it rather than at its corner: a pointer at
   // (300, 200) gives the corner (250, 160).
   args.placement = Glob::BottomLeft(position.x - 50, position.y - 40);
   auto* tile = new TileView(args);
   tile->setPickable(false);
   // Remembered so that canAccept can recognise the tile and refuse it over this viewer.
   dragged_.set(tile);
   return tile;
}

// The pair's record viewer, the document viewer ------------------------------------------------

FixedRecordViewer::FixedRecordViewer(const FixedViewer::InitArgs& args) : FixedViewer(args)
{
   // Replaces the id string that the base constructor set through init.
   setIdString("FixedRecordViewer");
}

FixedRecordViewer::~FixedRecordViewer() = default;

FixedDocumentViewer::FixedDocumentViewer(const DocumentViewer::InitArgs& args) : DocumentViewer(args)
{
}

FixedDocumentViewer::~FixedDocumentViewer() = default;
