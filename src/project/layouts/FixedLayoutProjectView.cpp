/*
 * Runs the full-window project view, whose four pages (log, edit, VFX and audio) are built one at
 * a time under a strip of tabs. setView() saves the state, changes page_ and calls
 * createWidgets(), which first settles the source and record machines and then builds the panes
 * from them. components_ lists the page's panes, both for passing assets to them and for saving
 * their settings. Modules, view names and the bin live in the view and outlast a page; they go to
 * one shared state file, while each page has a file of its own. Commands and component creators
 * reach the view through instance_.
 */
#include "project/layouts/FixedLayoutProjectView.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/BinUtils.h"
#include "outside/editing/Cue.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/ContentManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/Tools.h"
#include "outside/media/TransitStatus.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Drawable.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AttribValuePair.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FileData.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TextFile.h"
#include "project/layouts/FixedEffectPanes.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedPreviewPanels.h"
#include "project/layouts/FixedSmallPanes.h"
#include "project/layouts/FixedTimeLines.h"
#include "project/layouts/FixedViewer.h"
#include "project/texts/CardPageTexts.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/LayoutTexts.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

// Set as the last but one step of the constructor and reset by the destructor, so commands and
// creators must test it before use.
FixedLayoutProjectView* FixedLayoutProjectView::instance_ = nullptr;
// Holds a track just while the "CompoundEffectPanel" creator switches the page;
// createEffectsPanel() reads it during that switch.
IdStamp FixedLayoutProjectView::effectsTrackID_;

namespace {

// The stamp of the edit's marker whose text form is `text`; null when the edit has none.
IdStamp findMarker(const Cookie& cookie, const LightweightString<char>& text)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (edit)
      for (const auto& [stamp, cue] : edit->getCues().snapshot())
         if (stamp.asString() == text)
            return stamp;
   return IdStamp();
}

// Shared by all pages. The page files next to it are named after the page instead.
const wchar_t* const kStateFile = L"UIState.txt";
// Sizes the tables indexed by page and bounds the page checks, so a new page needs an entry in
// each of those tables.
constexpr int kPageCount = 4;
// The settings every widget's block holds for the toolkit; never written to a page file.
constexpr const char* kStockSettings[] = {"ID", "MOVEABLE", "RESIZEABLE", "REPARENT", "TRASHABILITY",
                                          "HOT_X", "HOT_Y", "TIDY_X", "TIDY_Y"};

bool isStockSetting(const LightweightString<char>& key)
{
   for (const char* stock : kStockSettings)
      if (key == stock)
         return true;
   return false;
}

bool editingAllowed()
{
   iPermissionsManager* permissions = iPermissionsManager::instance();
   // Without a permissions manager, editing counts as allowed.
   return !permissions || permissions->isEditingAllowed();
}

int gap()
{
   return UifStd::getWidgetGap();
}

// A number written the way the state files keep numbers: single precision.
double single(double value)
{
   // As a double, 0.1 comes back as 0.10000000149011612. Rounding a second time changes nothing,
   // so a value does not drift when it is saved again and again.
   return double(float(value));
}

// The integer a settings text holds; fallback for anything else (empty, text, out of range).
int parseInt(const LightweightString<char>& text, int fallback)
{
   const char* begin = text.c_str();
   if (!begin || !*begin)
      return fallback;
   char* end = nullptr;
   // strtol sets errno on overflow but does not reset it on success, so an earlier error has to be
   // cleared first.
   errno = 0;
   const long value = std::strtol(begin, &end, 10);
   // Text left after the number is refused too: "12" gives 12, while "12x" gives the fallback. The
   // range check matters where long has 64 bits and 3000000000 parses without an error.
   if (errno || *end || value < INT32_MIN || value > INT32_MAX)
      return fallback;
   return int(value);
}

// A number of the older pair form, read as atof reads it: the leading number, text after it
// ignored, 0 when there is none. A pair that is missing, or a number out of range, gives
// nothing.
bool pairNumber(const LightweightVector<Zb::AttribValuePair>& pairs, const char* name, double& value)
{
   for (const Zb::AttribValuePair& pair : pairs)
      if (pair.getName() == LightweightString<char>(name)) {
         const char* text = pair.getValue().c_str();
         const double parsed = text ? std::strtod(text, nullptr) : 0.0;
         // "1e999" parses to infinity and is refused here; `value` keeps what the caller had in
         // it. The first pair with the name decides, and later ones are not looked at.
         if (!std::isfinite(parsed))
            return false;
         value = parsed;
         return true;
      }
   return false;
}

// The module on the edit a cookie text names; an empty module when it names none.
EditModule moduleOn(const LightweightString<char>& id)
{
   const Cookie cookie(id);
   if (cookie.isNull())
      return EditModule();
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   return edit ? EditModule(edit) : EditModule();
}

StandardPanel::InitArgs panelArgs(int w, int h)
{
   // Pages narrower than their borders would give negative sizes; these become 0.
   return StandardPanel::InitArgs(std::max(0, w), std::max(0, h));
}

// Clamps where a plain cast would wrap: -20 becomes 0 and 70000 becomes 65535.
unsigned short u16(long value)
{
   return (unsigned short)std::clamp(value, 0L, 65535L);
}

} // namespace

// The tab strip --------------------------------------------------------------------------------

BannerTabs::BannerTabs(const TabbedDialogue::InitArgs& args) : TabbedDialogue(args)
{
   setIdString("BannerTabs");
   const int d = 2 * UifStd::getIndentWidth();
   label_ = createChild<ProjectLabelPanel>(StandardPanel::InitArgs(ProjectLabel::calcSize().x, ProjectLabel::calcSize().y));
   label_->setPos(0, d);
   StandardPanel::InitArgs closeArgs(label_->width(), label_->height());
   close_ = createChild<ClosePanel>(closeArgs);
   // Called explicitly because a base class constructor cannot reach this class's override, and
   // the label and the close panel exist only now.
   resized();
}

BannerTabs::~BannerTabs() = default;

// Does not need a strip to exist: the constructor sizes the tabs with it, and calcPageSize() falls
// back on it.
unsigned short BannerTabs::calcHeight()
{
   return u16(TabbedDialogue::minHeight() + 2 * gap());
}

void BannerTabs::resized()
{
   // The base class goes first; arrange() then moves the tabs to the right of the label.
   TabbedDialogue::resized();
   arrange();
}

void BannerTabs::arrange()
{
   const int d = 2 * UifStd::getIndentWidth();
   if (label_) {
      // The indent is reduced when the strip is low: with height 40, label height 30 and d = 12,
      // the label sits at 10, so its top does not stick out.
      label_->setPos(0, std::max(0, std::min(d, height() - label_->height())));
      // The page tabs follow the project's label.
      int x = label_->width() + gap();
      // The tabs follow one another without a gap. With a label 120 wide and a gap of 4, the first
      // tab starts at 124, and if it is 80 wide the second starts at 204.
      for (Tab* tab : getTabs()) {
         tab->setPos(x, tab->ypos());
         x += tab->width();
      }
   }
   if (close_)
      close_->setPos(std::max(0, width() - close_->width()), std::max(0, height() - close_->height() - d));
}

// Construction ---------------------------------------------------------------------------------

FixedLayoutProjectView::InitArgs::InitArgs()
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::BottomLeft(0, 0);
}

FixedLayoutProjectView::FixedLayoutProjectView(const InitArgs& args) : ProjectViewBase(args)
{
   setIdString("FixedLayoutProjectView");
   // A first value; restoreState() below replaces it with the saved page before any pane is built.
   page_ = getDefaultView();

   // This creator, like most below, returns null: the request is passed to a pane that already
   // exists, or changes the page, and no widget is made for the caller. Until the constructor has
   // set instance_, such requests do nothing.
   registerUiComponentType(UifStd::eFixed, "viewer", [](GlobCreationInfo* info) -> Glob* {
      if (instance_ && info && !info->config.read<LightweightString<char>>("GROUPID").empty())
         instance_->createSourceViewer(info->config.read<LightweightString<char>>("GROUPID"));
      return nullptr;
   });
   registerUiComponentType(UifStd::eFixed, "SourceViewer", [](GlobCreationInfo* info) -> Glob* {
      if (instance_ && info && !info->config.read<LightweightString<char>>("GROUPID").empty())
         instance_->createSourceViewer(info->config.read<LightweightString<char>>("GROUPID"));
      return nullptr;
   });
   registerUiComponentType(UifStd::eFixed, "RecViewer", [](GlobCreationInfo* info) -> Glob* {
      if (instance_ && info) {
         const Cookie cookie(info->config.read<LightweightString<char>>("COOKIE"));
         if (!cookie.isNull() && cookie.kind() != Cookie::eInvalid)
            instance_->createRecordViewer(cookie);
      }
      return nullptr;
   });
   // Looks up the requested channel in the record machine's edit to choose between the two effects
   // pages. A channel of type 2 leads to the audio page; any other, or one that is not found, to
   // the VFX page.
   registerUiComponentType(UifStd::eFixed, "CompoundEffectPanel", [](GlobCreationInfo* info) -> Glob* {
      if (!instance_ || !info)
         return nullptr;
      effectsTrackID_ = IdStamp();
      const LightweightString<char> chan = info->config.read<LightweightString<char>>("CHANID");
      eViewType page = eVFX;
      if (const Zb::Ptr<Vob> record = Vob::getRecordMachine(); record && record->getEdit())
         for (const IdStamp& id : record->getEdit()->content().getChanIds(eChanAny, 15))
            if (id.asString() == chan) {
               effectsTrackID_ = id;
               if (record->getEdit()->content().getChanType(id) == 2)
                  page = eAudio;
            }
      instance_->setView(page);
      // Cleared again so that later page changes do not open the effects panel on this track.
      effectsTrackID_ = IdStamp();
      return nullptr;
   });
   registerUiComponentType(UifStd::eFixed, "VideoTools", [](GlobCreationInfo*) -> Glob* {
      if (instance_)
         showVideoTools();
      return nullptr;
   });
   registerUiComponentType(UifStd::eFixed, "FileCardTimeLine", &FileCardTimeLine::create);
   registerUiComponentType(UifStd::eFixed, "DocumentViewer", [](GlobCreationInfo* info) -> Glob* {
      if (instance_ && info) {
         const Cookie cookie(info->config.read<LightweightString<char>>("AssetID"));
         if (cookie.kind() == Cookie::eDocument)
            instance_->createDocumentViewer(cookie);
      }
      return nullptr;
   });
   // The marker travels as text and is looked up in the edit's cues. An unknown one becomes a null
   // stamp, and the asset is still shown.
   registerUiComponentType(UifStd::eFixed, "VirtualMarkersPanel", [](GlobCreationInfo* info) -> Glob* {
      if (instance_ && info) {
         const Cookie cookie(info->config.read<LightweightString<char>>("AssetID"));
         if (!cookie.isNull())
            instance_->createMarkersPanel(cookie, findMarker(cookie, info->config.read<LightweightString<char>>("MarkerID")));
      }
      return nullptr;
   });

   setBorder(StandardPanel::Border(0, 2 * gap(), 0));
   setResizable(false);
   setMovable(false);
   setIndestructible(true);

   std::vector<UIString> labels;
   for (int page = 0; page < kPageCount; ++page) {
      // c_str() can be null for an empty name, and std::wstring must not be built from null. The
      // upper-case form is for the tabs; the state files use the name as getViewName() gives it.
      std::wstring upper(getViewName(eViewType(page)).c_str() ? getViewName(eViewType(page)).c_str() : L"");
      for (wchar_t& c : upper)
         c = wchar_t(std::towupper(c));
      labels.push_back(UIString(LightweightString<wchar_t>(upper.c_str())));
   }
   TabbedDialogue::InitArgs tabArgs(labels, width(), BannerTabs::calcHeight(), 0x90);
   tabArgs.placement = Glob::UserTopLeft(0, 0);
   tabs_ = createChild<BannerTabs>(tabArgs);

   // The tabs come before this step because the page height depends on theirs, and createWidgets()
   // comes after it because it needs the restored page, modules and bin.
   restoreState();
   createWidgets();

   std::vector<LightweightString<wchar_t>> names;
   for (const UIString& label : labels)
      names.push_back(label.getString());
   // The strip in the darkened window shade.
   tabs_->setBackgroundColour(Palette::scaled(UifStd::getColourScheme().window(3), 0.8));
   tabs_->setPages(names, 0, true);
   // Repeated here because the tabs set by setPages() have to be moved clear of the label.
   tabs_->arrange();
   tabs_->selectPage((unsigned short)page_, false, false);
   const bool editing = editingAllowed();
   for (int page = 0; page < kPageCount; ++page) {
      // The tabs are the view's own children: a plain call back to it is safe.
      tabs_->setDragDropCallback((unsigned short)page,
                                 Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<FixedLayoutProjectView, NotifyMsg, int>(
                                    this, &FixedLayoutProjectView::handleTabDragDrop)));
      tabs_->setTabContextString((unsigned short)page, getViewCommandDescription(eViewType(page)).getString(),
                                 getViewCommandID(eViewType(page)));
      // Without editing rights the log page and the page now shown stay active and the others are
      // greyed. setView() checks the rights again, since commands do not pass through the tabs.
      if (page != eLog && page != page_ && !editing)
         tabs_->setActive((unsigned short)page, false, 0);
   }

   // The guard keeps the listener registered; the destructor drops it.
   guards_.push_back(Glib::addListener(makeUIThreadCallback(this, &FixedLayoutProjectView::handleBaseWindowMove, true),
                                       Glib::kRootWindowMovedNotification));
   resized();
   // Set once the panes exist, so that a creator called earlier does not find a half-built view.
   instance_ = this;
   recordViewChangeAction();
}

FixedLayoutProjectView::~FixedLayoutProjectView()
{
   // Must come first: it reads the settings of panes that are still alive.
   saveState();
   handOverThumbnail();
   if (instance_ == this)
      instance_ = nullptr;
   guards_.clear();
   // Drops the pointers and deletes nothing; the panes belong to the widget tree.
   components_.clear();
}

// Names and permissions -----------------------------------------------------------------------

FixedLayoutProjectView::eViewType FixedLayoutProjectView::getDefaultView()
{
   // The configuration is read once per run. A remote project space overrides it with the log
   // page, and a number outside the pages gives the edit page.
   static const int kDefaultView = GlobalConfig().getValue("", "default_fixed_view", 1);
   if (ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote)
      return eLog;
   return kDefaultView >= 0 && kDefaultView < kPageCount ? eViewType(kDefaultView) : eEdit;
}

bool FixedLayoutProjectView::isAllowed(eViewType page)
{
   // The log page needs no editing rights, so a view without them still has somewhere to go.
   return page == eLog || editingAllowed();
}

LightweightString<wchar_t> FixedLayoutProjectView::getViewName(eViewType page)
{
   // Indexed by page, so the order must follow eViewType. The names also become file names in
   // stateFilePath(): a changed name means a different page file.
   static const ResId kNames[kPageCount] = {LayoutTexts::kLogPage, LayoutTexts::kEditPage, LayoutTexts::kVfxPage,
                                            CardPageTexts::kAudio};
   return page >= 0 && page < kPageCount ? resourceStrW(kNames[page]) : LightweightString<wchar_t>();
}

LightweightString<char> FixedLayoutProjectView::getViewCommandID(eViewType page)
{
   static const char* const kIDs[kPageCount] = {"showLogPage", "showEditPage", "showVFXPage", "showAudioPage"};
   return page >= 0 && page < kPageCount ? LightweightString<char>(kIDs[page]) : LightweightString<char>();
}

UIString FixedLayoutProjectView::getViewCommandDescription(eViewType page)
{
   // Relies on the four description texts having consecutive ids in page order.
   return page >= 0 && page < kPageCount ? UIString(ResId(LayoutTexts::kShowLogPage + page)) : UIString();
}

XY<int> FixedLayoutProjectView::calcSize()
{
   return XY<int>(glib_getRootWindowWidth(), glib_getRootWindowHeight());
}

// Gives two opposite corners of the page area, not a size. For a view of 1920 by 1080 with a
// border of 8 and tabs 40 high, they are (8, 8) and (1912, 1032), an area of 1904 by 1024.
std::pair<XY<int>, XY<int>> FixedLayoutProjectView::calcPageSize() const
{
   const int b = getBorder().getSize();
   const int tabs = tabs_ ? tabs_->height() : BannerTabs::calcHeight();
   return {XY<int>(b, b), XY<int>(width() - b, height() - b - tabs)};
}

LightweightString<wchar_t> FixedLayoutProjectView::stateFilePath(const LightweightString<wchar_t>& name)
{
   // The name is appended as it is, with no separator added in between.
   return getUIStateFolder(Cookie()) + name;
}

// Pages ----------------------------------------------------------------------------------------

bool FixedLayoutProjectView::setView(eViewType page)
{
   // Asking for the page already shown succeeds without rebuilding anything.
   if (page == page_)
      return true;
   if (page < 0 || page >= kPageCount || !isAllowed(page))
      return false;
   // Has to run before page_ changes: the page file is named after page_ and filled from the panes
   // of the page being left.
   saveState();
   // There is no return between this call and enableRedraws() below; one added here would leave
   // redrawing switched off.
   Drawable::disableRedraws();
   removeFloatingPanels();
   page_ = page;
   createWidgets();
   // After a click on a tab the strip already stands on the page; it has to be moved only when a
   // command or a creator changed the page.
   if (tabs_ && tabs_->getCurrentTabIndex() != page)
      tabs_->selectPage((unsigned short)page, false, false);
   resized();
   redraw();
   Drawable::enableRedraws();
   return true;
}

void FixedLayoutProjectView::createWidgets()
{
   // The members are reset before the old tree is deleted, so code that runs during the deletion
   // does not find a dying root.
   if (root_) {
      if (inner_)
         root_->removeWidget(inner_, true);
      Glob* root = root_;
      root_ = nullptr;
      inner_ = nullptr;
      delete root;
   }
   // These pointers went stale with the old tree.
   components_.clear();
   // The panes below are given the machines as they are at that moment, so the machines are
   // settled first.
   setupSourceAndRecord();

   // A missing or unusable page file leaves all three elements null, and the page then falls back
   // on its default sizes.
   const PageState state = readPageFile(stateFilePath(getViewName(page_) + L".txt"));
   const Zb::Ptr<JSON::Element>& components = state.components;
   const Zb::Ptr<JSON::Element>& splits = state.splits;
   const Zb::Ptr<JSON::Element>& misc = state.misc;
   if (misc && misc->hasString("TileSize"))
      Zb::ImageSize::setDefaultTileSize(Zb::ImageSize::getPresetFromPersistableString(misc->getString("TileSize")));
   auto stateOf = [&components](const char* name) {
      return components ? components->getObject(name) : Zb::Ptr<JSON::Element>();
   };

   const Zb::Ptr<Vob> source = Vob::getSourceMachine();
   const Zb::Ptr<Vob> record = Vob::getRecordMachine();
   if (page_ == eLog) {
      set_console_focus(source.get());
      // The log page runs without a record machine. saveState() depends on that: finding none, it
      // keeps the record module and name stored in the view for the next page.
      Vob::setRecordMachine(Zb::Ptr<Vob>());
   } else {
      set_console_focus(record.get());
   }

   const auto [from, to] = calcPageSize();
   const int W = std::abs(to.x - from.x);
   const int H = std::abs(to.y - from.y);
   const int t = Splitter::calcThickness();
   auto placeRoot = [this](auto& args) {
      args.placement = Glob::BottomLeft(getBorder().getSize(), getBorder().getSize());
   };

   switch (page_) {
   case eLog: {
      FixedContentViewer::InitArgs args(bin_, W, H);
      setConfigFromJSON(args.config, stateOf("FixedContentViewer"));
      placeRoot(args);
      root_ = createChild<FixedContentViewer>(args);
      restoreSplitPosition(root_, splits);
      components_.push_back(root_);
      break;
   }
   case eEdit: {
      float outer = 0.5f, innerValue = 0.5f;
      // writePageFile() puts a "Misc" object in each file, so its absence means the page has no
      // saved layout and the split positions are worked out from the space available.
      if (!misc) {
         const int vmin = FixedViewer::calcMinimumSize(FixedViewer::kAllFeatures, StandardPanel::getDefaultBorder()).x;
         const int g = Gallery::calcSizeFor(3, 3, ImageSizeUtils::calcTileSize(3, true, true)).x;
         // Kept within 0..65535 rather than wrapping when the page is narrower than the gallery.
         unsigned short w = u16(long(W) - t - g);
         if (w <= vmin)
            w = u16(vmin);
         const unsigned short vh = FixedViewer::calcHeight(w, FixedViewer::kAllFeatures);
         Zb::ImageSize::setDefaultTileSize(2);
         Zb::ImageSize::setDefaultGalleryView(1);
         // The bin is in the left pane, so its share is what the viewer and half the splitter
         // leave. With W = 1600, t = 8 and g = 596, w is 996 and the value is 1 - 1000 / 1600 =
         // 0.375.
         innerValue = W > 0 ? 1.0f - float(w + t / 2) / float(W) : 0.5f;
         // The viewer is in the upper pane, so this value is the share below it. With H = 1000, t
         // = 8 and vh = 646 it is 1 - 650 / 1000 = 0.35; the limit of 0.5 keeps the timeline from
         // taking more than half.
         outer = H > 0 ? std::min(1.0f - float(vh + t / 2) / float(H), 0.5f) : 0.5f;
      }
      SpaceDivider::InitArgs args(panelArgs(W, H), SpaceDivider::eStacked, std::clamp(outer, 0.0f, 1.0f));
      placeRoot(args);
      root_ = createChild<SpaceDivider>(args);
      inner_ = root_->createWidget1<SpaceDivider>(
         SpaceDivider::InitArgs(panelArgs(0, 0), SpaceDivider::eSideBySide, std::clamp(innerValue, 0.0f, 1.0f)));
      // Both dividers have to exist by now, since the saved positions are applied down the tree.
      // They replace the values computed above.
      restoreSplitPosition(root_, splits);
      // The order of the calls is also the order in components_, where the first pane that fits a
      // request is chosen.
      createBin(inner_, SpaceDivider::eWidget1, stateOf("FixedContentManager"));
      createSourceRecordPanel(inner_, stateOf("SourceRecordViewerPanel"));
      FixedTimeLine::InitArgs timeline(EditGlob::InitArgs(Vob::getRecordMachine().get(), XY<int>(0, 0)));
      components_.push_back(root_->createWidget2<FixedEditTimeLine>(timeline));
      break;
   }
   case eVFX: {
      SpaceDivider::InitArgs args(panelArgs(W, H), SpaceDivider::eSideBySide, 0.25f);
      placeRoot(args);
      root_ = createChild<SpaceDivider>(args);
      inner_ = root_->createWidget2<SpaceDivider>(SpaceDivider::InitArgs(panelArgs(0, 0), SpaceDivider::eStacked, 0.15f));
      restoreSplitPosition(root_, splits);
      // The flags value is what separates the effects panel here from the one on the audio page,
      // which passes 2.
      createEffectsPanel(1, root_, SpaceDivider::eWidget1, stateOf("FixedEffectSettingsPanel"));
      FixedViewer::InitArgs viewer(Vob::getRecordMachine(), FixedViewer::kVFXRecord);
      components_.push_back(inner_->createWidget1<FixedViewer>(viewer));
      FixedVFXTimeLine::InitArgs timeline(EditGlob::InitArgs(Vob::getRecordMachine().get(), XY<int>(0, 0)));
      components_.push_back(inner_->createWidget2<FixedVFXTimeLine>(timeline));
      break;
   }
   case eAudio: {
      float value = 0.6f;
      if (!misc) {
         Zb::ImageSize::setDefaultTileSize(3);
         Zb::ImageSize::setDefaultGalleryView(1);
         const int g = Gallery::calcSizeFor(3, 3, ImageSizeUtils::calcTileSize(3, true, true)).x;
         const unsigned short vh = FixedViewer::calcHeight(u16(long(W) - t - g), FixedViewer::kAllFeatures);
         // The same reckoning as on the edit page, but without the limit of one half; the value is
         // clamped to 0..1 below.
         value = H > 0 ? 1.0f - float(t / 2 + vh) / float(H) : 0.6f;
      }
      SpaceDivider::InitArgs args(panelArgs(W, H), SpaceDivider::eStacked, std::clamp(value, 0.0f, 1.0f));
      placeRoot(args);
      root_ = createChild<SpaceDivider>(args);
      inner_ = root_->createWidget1<SpaceDivider>(SpaceDivider::InitArgs(panelArgs(0, 0), SpaceDivider::eSideBySide, 0.25f));
      restoreSplitPosition(root_, splits);
      createEffectsPanel(2, inner_, SpaceDivider::eWidget1, stateOf("FixedEffectSettingsPanel"));
      FixedViewer::InitArgs viewer(Vob::getRecordMachine(), FixedViewer::kAudioViewer);
      components_.push_back(inner_->createWidget2<FixedAudioViewer>(viewer));
      FixedAudioTimeLine::InitArgs timeline(EditGlob::InitArgs(Vob::getRecordMachine().get(), XY<int>(0, 0)));
      components_.push_back(root_->createWidget2<FixedAudioTimeLine>(timeline));
      break;
   }
   }
}

void FixedLayoutProjectView::createBin(SpaceDivider* divider, SpaceDivider::eWidgetId pane,
                                       const Zb::Ptr<JSON::Element>& state)
{
   ContentManager::InitArgs args(3, 0, 0);
   setConfigFromJSON(args.config, state);
   // Set after the saved settings, so the bin remembered by the view replaces the one in the page
   // file.
   if (!bin_.isNull() && bin_.getBinID().kind() != Cookie::eInvalid)
      args.config.set("BinHandle", bin_.asString());
   if (page_ == eEdit)
      args.config.set("Editing", "true");
   components_.push_back(divider->createWidget<FixedContentManager>(pane, args));
}

void FixedLayoutProjectView::createSourceRecordPanel(SpaceDivider* divider, const Zb::Ptr<JSON::Element>& state)
{
   // A local block: the saved settings serve only to learn whether the source side was visible.
   configb settings;
   setConfigFromJSON(settings, state);
   const bool sourceVisible = settings.read<LightweightString<char>>("SourceVisible") == "true";
   if (sourceVisible)
      ensureSourceMachine();
   SourceRecordViewerPanel::InitArgs args(Vob::getSourceMachine(), Vob::getRecordMachine(), sourceVisible, 0, 0);
   components_.push_back(divider->createWidget2<SourceRecordViewerPanel>(args));
}

void FixedLayoutProjectView::createEffectsPanel(unsigned flags, SpaceDivider* divider, SpaceDivider::eWidgetId pane,
                                                const Zb::Ptr<JSON::Element>& state)
{
   FixedEffectSettingsPanel::InitArgs args(Vob::getRecordMachine(), effectsTrackID_, flags);
   setConfigFromJSON(args.config, state);
   // A panel opened for a particular track starts on "params", whatever view was saved.
   if (!effectsTrackID_.isNull())
      args.config.set("ViewID", "params");
   components_.push_back(divider->createWidget<FixedEffectSettingsPanel>(pane, args));
}

// The machines ---------------------------------------------------------------------------------

namespace {

// The live view of that name, when it shows an edit of this project. A name read from the
// state file may be one that a view of another project, or of this run, bears now: that view
// is not taken, and the name is left for a new one.
Zb::Ptr<Vob> ownViewNamed(LightweightString<char>& name)
{
   const Zb::Ptr<Vob> vob = VobManager::getVobWithId(name);
   // No view of that name leaves the name untouched, and the caller creates the view under it. A
   // view whose edit exists in this project is used again. In the remaining case the name is
   // exchanged through the reference, so the caller's new view does not clash with the foreign
   // one.
   if (!vob || (vob->getEdit() && EditManager::exists(vob->getCookie())))
      return vob;
   name = Vob::makeUniqueID();
   return Zb::Ptr<Vob>();
}

} // namespace

void FixedLayoutProjectView::setupSourceAndRecord()
{
   // The log page uses just a source, the VFX and audio pages just a record, and the edit page
   // both.
   const bool record = page_ != eLog;
   const bool source = page_ == eLog || page_ == eEdit;
   if (record) {
      const EditModule& module = verifyRecordEdit();
      // A machine needs a name to be found again on the next page: a new one gets its own.
      if (recordViewID_.empty())
         recordViewID_ = Vob::makeUniqueID();
      Zb::Ptr<Vob> vob = ownViewNamed(recordViewID_);
      if (!vob) {
         vob = VobManager::createVob(module.getEdit()->getCookie(), recordViewID_);
         if (vob)
            vob->setEditModule(module, false);
      }
      Vob::setRecordMachine(vob);
   }
   if (source) {
      const EditModule& module = verifySourceClip();
      // Were both names equal, the lookup below would find the record view and use it as the
      // source as well.
      if (sourceViewID_ == recordViewID_ || sourceViewID_.empty())
         sourceViewID_ = Vob::makeUniqueID();
      Zb::Ptr<Vob> vob = ownViewNamed(sourceViewID_);
      if (!vob) {
         vob = VobManager::createVob(module.getEdit()->getCookie(), sourceViewID_);
         if (vob)
            vob->setEditModule(module, false);
      }
      Vob::setSourceMachine(vob);
   }
}

// Keeps the current module while its edit still exists and is not the clipboard; otherwise it
// falls back on the initial sequence. The module it returns therefore has an edit, which the
// caller reads without a check.
EditModule& FixedLayoutProjectView::verifyRecordEdit()
{
   const EditPtr& edit = recordModule_.getEdit();
   const Cookie clipboard = get_clipboard_cookie(false);
   if (edit && EditManager::exists(edit->getCookie()) && (clipboard.isNull() || edit->getCookie() != clipboard))
      return recordModule_;
   initialSequence_ = getInitialSequence();
   EditPtr reopened;
   reopened.i_open(initialSequence_->getCookie(), eOpenNormal);
   // If opening by cookie fails, the sequence obtained above is used directly.
   recordModule_ = EditModule(reopened ? reopened : initialSequence_);
   recordModule_.selectAll(false);
   return recordModule_;
}

EditModule& FixedLayoutProjectView::verifySourceClip()
{
   const EditPtr& edit = sourceModule_.getEdit();
   if (edit && EditManager::exists(edit->getCookie()))
      return sourceModule_;
   // No usable clip is left, so an empty one stands in and the source machine still has an edit to
   // show.
   emptySourceClip_ = createEmptyClip().getEdit();
   sourceModule_ = EditModule(emptySourceClip_);
   sourceModule_.selectAll(false);
   return sourceModule_;
}

// Leaves an existing source machine alone. A new one gets a name that is not stored in
// sourceViewID_ here; saveState() picks it up if the source is an imported clip.
Zb::Ptr<Vob> FixedLayoutProjectView::ensureSourceMachine()
{
   Zb::Ptr<Vob> source = Vob::getSourceMachine();
   if (!source) {
      const EditModule& module = verifySourceClip();
      source = VobManager::createVob(module.getEdit()->getCookie(), Vob::makeUniqueID());
      Vob::setSourceMachine(source);
   }
   return source;
}

// Routing assets -------------------------------------------------------------------------------

template <class T> T* FixedLayoutProjectView::firstPreviewer() const
{
   // Searches in the order of creation and returns a borrowed pointer, which the next page change
   // makes invalid.
   for (Glob* component : components_)
      if (auto* previewer = dynamic_cast<T*>(component))
         return previewer;
   return nullptr;
}

// Shows a view that already exists in the first pane that accepts its cookie. Nothing happens when
// the view is unknown or no pane of the current page accepts it, and the page does not change.
void FixedLayoutProjectView::createSourceViewer(const LightweightString<char>& viewId)
{
   const Zb::Ptr<Vob> vob = VobManager::getVobWithId(viewId);
   if (!vob)
      return;
   for (Glob* component : components_)
      if (auto* previewer = dynamic_cast<iAssetPreviewer*>(component))
         if (previewer->canAccept(vob->getCookie())) {
            previewer->acceptEdit(vob.get());
            return;
         }
}

void FixedLayoutProjectView::createRecordViewer(const Cookie& cookie)
{
   // Limited to the log page, where no record machine is set. On another page the saveState()
   // inside setView() would overwrite the module chosen below with that of the running machine.
   if (page_ != eLog || !isAllowed(eEdit))
      return;
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   recordModule_ = EditModule(edit);
   // The record machine is made again for the module.
   recordViewID_ = LightweightString<char>();
   setView(eEdit);
   GlobManager::instance()->recordAction(18, WidgetPosition());
}

// Follows createSourceViewer(), but hands over the document itself, since a document has no view.
void FixedLayoutProjectView::createDocumentViewer(const Cookie& cookie)
{
   const Zb::Ptr<Document> document = DocumentManager::instance()->getDocument(cookie);
   if (!document)
      return;
   for (Glob* component : components_)
      if (auto* previewer = dynamic_cast<iAssetPreviewer*>(component))
         if (previewer->canAccept(cookie)) {
            previewer->acceptDocument(document);
            return;
         }
}

void FixedLayoutProjectView::createMarkersPanel(const Cookie& cookie, const IdStamp& marker)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return;
   // Must come before the loop: changing the page replaces the contents of components_.
   setView(eLog);
   for (Glob* component : components_) {
      auto* previewer = dynamic_cast<iAssetPreviewer*>(component);
      if (!previewer || !previewer->canAccept(cookie))
         continue;
      const std::optional<Cue> cue = edit->getCues().getCuePoint(marker);
      // A marker that is unknown, or one without a time, still brings up the asset, but neither
      // moves the position nor opens a metadata page.
      const bool timed = cue && cue->getTime() != Cue::kUnsetTime;
      const Zb::Ptr<Vob> vob = VobManager::createVob(cookie, Vob::makeUniqueID());
      if (!vob)
         return;
      // Set before the view is handed over, so the pane receives it already standing on the
      // marker.
      if (timed)
         vob->setCurrentTime(cue->getTime());
      previewer->acceptEdit(vob.get());
      if (timed) {
         const uint32_t flags = cue->getFlags();
         // The order of the tests decides when several flags are set: a cue that has both
         // eSourceReview and eSourceQC opens the review notes.
         const ResId page = (flags & Cue::eSourceReview) ? ResId(LayoutTexts::kReviewNotes)
                            : (flags & (Cue::eSourceQC | Cue::eSourceVideoMetadata | Cue::eSourceAudioMetadata))
                               ? ResId(LayoutTexts::kAnalysisMarkers)
                               : ResId(CardSettingsTexts::kMarkerFields);
         previewer->requestShowMetadata(UIString(page));
      }
      component->redraw();
      return;
   }
}

void FixedLayoutProjectView::showMetadataPanel(const UIString& page)
{
   if (auto* previewer = firstPreviewer<iAssetPreviewer>())
      previewer->requestShowMetadata(page);
}

void FixedLayoutProjectView::toggleSourceViewerVisibility()
{
   auto* previewer = firstPreviewer<iAssetPreviewer>();
   if (!previewer)
      return;
   // Hiding needs nothing else, while showing needs a source machine, which is made first if there
   // is none.
   if (previewer->isAssetVisible()) {
      previewer->setAssetVisible(false);
      return;
   }
   ensureSourceMachine();
   previewer->setAssetVisible(true);
}

// False means the page was refused, or there is no record machine or no selected track. In the
// last two cases the view has already changed to the VFX page.
bool FixedLayoutProjectView::showEffectsPanel(const LightweightString<char>& viewId)
{
   if (!setView(eVFX))
      return false;
   const Zb::Ptr<Vob> record = Vob::getRecordMachine();
   if (!record)
      return false;
   const IdStamp track = record->firstSelectedTrack(1, 15);
   if (track.isNull())
      return false;
   // The effects request reaches the "CompoundEffectPanel" creator, which shows the page.
   GlobCreationInfo info;
   info.typeName = "CompoundEffectPanel";
   info.config.set("CHANID", track.asString());
   info.config.set("ViewID", viewId);
   ProjectViewBase::createUiComponent(&info);
   return true;
}

void FixedLayoutProjectView::showImportPanel()
{
   // These two pages have no content pane in which files could be shown.
   if (page_ == eVFX || page_ == eAudio)
      setView(eLog);
   ContentManager::revealLocalFiles();
}

void FixedLayoutProjectView::removeFloatingPanels()
{
   Glob* root = canvas_to_glob(glib_rootcanvas());
   if (!root)
      return;
   for (Glob* widget : root->children()) {
      if (widget == this || widget->isIndestructible() || !is_good_glob_ptr(widget))
         continue;
      // Hidden before the message is sent, so the panel is off the screen whatever it then does
      // with "poot".
      widget->setVisible(false);
      sendMsg(widget, this, "poot");
   }
}

void FixedLayoutProjectView::recordViewChangeAction()
{
   // Indexed by page_, so the entries must stay in page order.
   static const int32_t kCodes[kPageCount] = {0x4C4F4720, 19, 20, 21};
   GlobManager::instance()->recordAction(kCodes[page_], WidgetPosition());
}

// Messages and layout --------------------------------------------------------------------------

int FixedLayoutProjectView::handleEvent(Event& event)
{
   // Takes only messages that carry data; whatever handleDataMessageEvent() does not handle goes
   // on to the base class.
   if (event.type_ == eMessageEvent && event.data_ && handleDataMessageEvent(event.message_, event.sender_, event.data_))
      return 1;
   return ProjectViewBase::handleEvent(event);
}

int FixedLayoutProjectView::handleDataMessageEvent(const LightweightString<char>& message, Glob* sender,
                                                   const Zb::Ptr<iObject>& data)
{
   // Page changes count only when they come from the view's own strip; another tabbed dialogue
   // could send the same message.
   if (message != TabbedDialogue::changePageMsg || !tabs_ || sender != tabs_)
      return 0;
   const auto* details = dynamic_cast<const EventMsgData<TabbedDialogue::TabDetails>*>(data.get());
   if (!details)
      return 0;
   TransitStatus::manager()->viewChanged(details->data_.index_);
   if (!setView(eViewType(details->data_.index_)))
      tabs_->selectPage((unsigned short)page_, true, false);
   recordViewChangeAction();
   return 1;
}

int FixedLayoutProjectView::handleTabDragDrop(const NotifyMsg& message)
{
   const Zb::Ptr<iDragDropDestination::AcceptanceCheck> check =
      message.getData<iDragDropDestination::AcceptanceCheck>();
   // A message without an acceptance check gets 0, the same answer as one whose check is anything
   // but 1.
   return check && check->getCheck() == 1 ? 1 : 0;
}

int FixedLayoutProjectView::handleBaseWindowMove(const NotifyMsg&)
{
   const int w = glib_getRootWindowWidth();
   const int h = glib_getRootWindowHeight();
   // The notification reports moves, but only a changed size calls for work. A window with no
   // width or height is ignored, which keeps the present layout.
   if (w > 0 && h > 0 && (w != width() || h != height())) {
      resize(w, h);
      setPos(0, 0);
      redraw();
   }
   return 0;
}

void FixedLayoutProjectView::resized()
{
   ProjectViewBase::resized();
   // The tabs and the root are tested because a resize can arrive while either is absent, during
   // construction or between two pages.
   if (tabs_) {
      tabs_->resize(width(), tabs_->height());
      // As y grows upwards, this is the top edge; the page starts at the border below.
      tabs_->setPos(0, std::max(0, height() - tabs_->height()));
   }
   if (root_) {
      // Uses the same corners as createWidgets(), so a page keeps its place when the window
      // changes size.
      const auto [from, to] = calcPageSize();
      root_->resize(std::abs(to.x - from.x), std::abs(to.y - from.y));
      root_->setPos(from.x, from.y);
   }
}

// Commands -------------------------------------------------------------------------------------

namespace {

struct CommandRow
{
   const char* name;
   Cmd::Function function;
   ResId texts[3];
   uint32_t key; // 0: no default key
};

// A key can be pressed while no project view is open, hence the test of instance_ here and in the
// functions below.
void showEffectsSettingsKB()
{
   if (FixedLayoutProjectView::instance_)
      FixedLayoutProjectView::instance_->showEffectsPanel("params");
}

void showRoutingPanelKB()
{
   if (FixedLayoutProjectView::instance_)
      FixedLayoutProjectView::instance_->showEffectsPanel("routing");
}

void showEffectsAuthoringPanelKB()
{
   if (FixedLayoutProjectView::instance_)
      FixedLayoutProjectView::instance_->showEffectsPanel("browser");
}

void toggleSourceViewerVisibilityKb()
{
   if (FixedLayoutProjectView::instance_)
      FixedLayoutProjectView::instance_->toggleSourceViewerVisibility();
}

} // namespace

void FixedLayoutProjectView::registerKeybindableCommands()
{
   const uint32_t f1 = 0x0800003B;
   const ResId none = 999999;
   const CommandRow rows[] = {
      {"Searchcard", Cmd::Function(&ContentManager::revealSearchPanel), {12435, 12436, none}, f1 + 2},
      {"Configure current effect", Cmd::Function(&showEffectsSettingsKB), {10514, 10515, 13993}, f1 + 5},
      {"Video Routing Panel", Cmd::Function(&showRoutingPanelKB), {11325, 11326, 13993}, f1 + 6},
      {"toggleSourceViewerVisibility", Cmd::Function(&toggleSourceViewerVisibilityKb), {14032, 14033, LobbyTexts::kProjects}, 0},
      {"Import", Cmd::Function(&ContentManager::revealLocalFiles), {EditorTexts::kImport, 11614, EditorTexts::kImport}, f1},
      {"Make Effect Authoring Panel", Cmd::Function(&showEffectsAuthoringPanelKB), {11942, 11943, 13993}, f1 + 8},
      {"ShowVectorscope", Cmd::Function(&FixedLayoutProjectView::showVideoTools), {12853, 12854, none}, 0},
      {"Create cue panel", Cmd::Function(&FixedLayoutProjectView::showCues), {10562, 10563, CardSettingsTexts::kMarkerFields}, 0},
      {"Create associates panel", Cmd::Function(&FixedLayoutProjectView::showAssociates), {14406, 14407, none}, 0},
      {"ShowFileCard", Cmd::Function(&FixedLayoutProjectView::showFileCard), {11222, 11223, none}, f1 + 3},
   };
   // A row with key 0 is registered with an empty key map, so the command exists but has no key
   // until one is assigned.
   for (const CommandRow& row : rows)
      registerKeybindableCommand(UifStd::eFixed, row.name, row.function,
                                 Cmd::Presentation(UIString(row.texts[0]), UIString(row.texts[1]), UIString(row.texts[2])),
                                 row.key ? std::vector<MapItem>{MapItem(0, 0, row.key, 0)} : std::vector<MapItem>{});
   // The page commands share one handler and differ in the page number stored with the function,
   // which arrives as data_ in setViewKB().
   for (int page = 0; page < kPageCount; ++page)
      registerKeybindableCommand(UifStd::eFixed, getViewCommandID(eViewType(page)),
                                 Cmd::Function(&FixedLayoutProjectView::setViewKB, uint64_t(page)),
                                 Cmd::Presentation(UIString(ResId(LayoutTexts::kShowLogPage + page)), UIString(none),
                                                   UIString(ResId(LobbyTexts::kProjects))),
                                 {});
}

void FixedLayoutProjectView::setViewKB(const Cmd::Context& context)
{
   // The number is unsigned, so this one comparison covers the whole range; permission is checked
   // by setView().
   if (instance_ && context.data_ < uint64_t(kPageCount))
      instance_->setView(eViewType(context.data_));
}

// Flips a stored preference and opens nothing itself, so it works without a project view.
void FixedLayoutProjectView::showVideoTools()
{
   const bool shown = prefs().getPreference("Show video tools", false);
   prefs().setSharedPreference<bool>("Show video tools", !shown);
}

void FixedLayoutProjectView::showCues()
{
   if (instance_)
      instance_->showMetadataPanel(UIString(ResId(CardSettingsTexts::kMarkerFields)));
}

void FixedLayoutProjectView::showAssociates()
{
   if (instance_)
      instance_->showMetadataPanel(UIString(ResId(LayoutTexts::kAssociates)));
}

void FixedLayoutProjectView::showFileCard()
{
   if (instance_)
      instance_->showMetadataPanel(UIString(ResId(LayoutTexts::kFileCard)));
}

void FixedLayoutProjectView::showImportPanelKB()
{
   if (instance_)
      instance_->showImportPanel();
}

// State files ----------------------------------------------------------------------------------

void FixedLayoutProjectView::saveState()
{
   // Brings the view's members up to date from the running machines, then writes the shared state
   // and the file of the current page. The members matter beyond the file: the next page's
   // machines are made from them.
   configb block;
   block.set("Tab", LightweightString<char>(std::to_string(tabs_ ? std::max(0, tabs_->getCurrentTabIndex()) : int(page_)).c_str()));
   // On the log page there is no record machine, and the module and name from the last page are
   // kept.
   if (const Zb::Ptr<Vob> record = Vob::getRecordMachine()) {
      recordModule_ = record->getEditModule();
      recordViewID_ = record->getIdentifier();
   }
   const Zb::Ptr<Vob> source = Vob::getSourceMachine();
   if (source && source->getEdit() && source->getEdit()->isImported()) {
      sourceModule_ = source->getEditModule();
      sourceViewID_ = source->getIdentifier();
   } else if (sourceViewID_ == recordViewID_) {
      // A name shared with the record view would make both machines the same view.
      sourceViewID_ = LightweightString<char>();
   }
   // Keys are left out when there is nothing to store, and restoreState() reads a missing key as
   // an empty text.
   if (recordModule_.getEdit())
      block.set("Record", getPersistableString(recordModule_));
   if (sourceModule_.getEdit())
      block.set("Source", getPersistableString(sourceModule_));
   if (!sourceViewID_.empty())
      block.set("SourceViewID", sourceViewID_);
   if (!recordViewID_.empty())
      block.set("RecordViewID", recordViewID_);
   if (iBinDataContainer* viewer = BinUtils::findBinViewer()) {
      bin_ = BinHandle(viewer->getBinID());
      block.set("Bin", bin_.asString());
   }
   writeStateBlock(stateFilePath(kStateFile), block);
   writePageFile(stateFilePath(getViewName(page_) + L".txt"), components_, root_);
}

bool FixedLayoutProjectView::writeStateBlock(const LightweightString<wchar_t>& path, const configb& block)
{
   TextFile settings(path, true);
   block.writeTo(settings, 0);
   // A failed write is logged and reported by the result; the editor carries on.
   if (settings.saveIfChanged(LightweightString<wchar_t>(), TextFile::eLF))
      return true;
   LogStringW(LightweightString<wchar_t>(L"Layout state ") + path + L" could not be written: the previous file is kept\n");
   return false;
}

bool FixedLayoutProjectView::writePageFile(const LightweightString<wchar_t>& path, const std::vector<Glob*>& components,
                                           SpaceDivider* root)
{
   JSON::Builder builder;
   builder.startChild(nullptr);
   builder.startChild("Components");
   saveComponentStates(components, builder);
   builder.endChild();
   builder.startChild("Splits");
   saveSplitPosition(root, builder);
   builder.endChild();
   // Always written, since createWidgets() takes the presence of this object as the sign of a
   // saved layout.
   builder.startChild("Misc");
   builder.add("TileSize", Zb::ImageSize::getPersistableString(Zb::ImageSize::getDefaultTileSizePreset()));
   builder.endChild();
   builder.endChild();
   TextFile page(path, true);
   page.appendLine(builder.getOutput());
   if (page.saveIfChanged(LightweightString<wchar_t>(), TextFile::eLF))
      return true;
   LogStringW(LightweightString<wchar_t>(L"Page state ") + path + L" could not be written: the previous file is kept\n");
   return false;
}

FixedLayoutProjectView::PageState FixedLayoutProjectView::readPageFile(const LightweightString<wchar_t>& path)
{
   PageState state;
   const Zb::Ptr<JSON::Element> document = JSON::parseFile(path, StoredFile::eSetting);
   // Only a parsed object fills the state. No document at all passes silently, as on the first
   // visit to a page, while a document of another type is logged.
   if (document && document->isObject()) {
      state.components = document->getObject("Components");
      state.splits = document->getObject("Splits");
      state.misc = document->getObject("Misc");
   } else if (document) {
      LogStringW(LightweightString<wchar_t>(L"Page state ") + path + L" is not an object: the page takes its defaults\n");
   }
   return state;
}

void FixedLayoutProjectView::saveComponentStates(const std::vector<Glob*>& components, JSON::Builder& builder)
{
   for (Glob* component : components) {
      // The list holds plain pointers, so a pane that is already gone is passed over.
      if (!is_good_glob_ptr(component))
         continue;
      configb settings;
      component->dump(settings);
      bool opened = false;
      for (int i = 0; i < settings.size(); ++i) {
         if (isStockSetting(settings.keyAt(i)))
            continue;
         if (!opened) {
            // Opened at the first setting worth writing, so a pane with nothing but stock settings
            // leaves no empty object. The id string is the key createWidgets() looks up, as in
            // "FixedContentManager", so the two must agree.
            builder.startChild(component->idstring().c_str());
            opened = true;
         }
         // The value is stored as a pair with a type in front: "true" is written as "String=true".
         // setConfigFromJSON() takes it apart again.
         builder.add(settings.keyAt(i).c_str(), Zb::AttribValuePair("String", settings.valueAt(i), '=').asString());
      }
      if (opened)
         builder.endChild();
   }
}

// Writes one object per divider, nested as the dividers are. An edit page with an outer value of
// 0.5 and an inner one of 0.375 gives "Value": 0.5 and "Top": {"Value": 0.375}.
void FixedLayoutProjectView::saveSplitPosition(SpaceDivider* divider, JSON::Builder& builder)
{
   if (!divider)
      return;
   builder.add("Value", single(divider->getSplitValue()));
   const bool sideBySide = divider->getOrientation() == SpaceDivider::eSideBySide;
   if (auto* first = dynamic_cast<SpaceDivider*>(divider->getWidget(SpaceDivider::eWidget1))) {
      builder.startChild(sideBySide ? "Left" : "Top");
      saveSplitPosition(first, builder);
      builder.endChild();
   }
   if (auto* second = dynamic_cast<SpaceDivider*>(divider->getWidget(SpaceDivider::eWidget2))) {
      builder.startChild(sideBySide ? "Right" : "Bottom");
      saveSplitPosition(second, builder);
      builder.endChild();
   }
}

void FixedLayoutProjectView::restoreSplitPosition(SpaceDivider* divider, const Zb::Ptr<JSON::Element>& element)
{
   // An object without a number under "Value" ends the descent, and the dividers below it keep
   // their defaults too.
   if (!divider || !element || !element->isObject() || !element->hasNum("Value"))
      return;
   const double raw = element->getDouble("Value", -1);
   // Written in the negative so that NaN is refused along with negative numbers. A value above 1,
   // such as 1.7, is cut to 1.
   if (!(raw >= 0))
      return;
   divider->setSplitValue(float(std::min(raw, 1.0)));
   // The key names follow the divider's orientation and must match those in saveSplitPosition(),
   // or the inner positions are not found.
   const bool sideBySide = divider->getOrientation() == SpaceDivider::eSideBySide;
   if (auto* first = dynamic_cast<SpaceDivider*>(divider->getWidget(SpaceDivider::eWidget1)))
      restoreSplitPosition(first, element->getObject(sideBySide ? "Left" : "Top"));
   if (auto* second = dynamic_cast<SpaceDivider*>(divider->getWidget(SpaceDivider::eWidget2)))
      restoreSplitPosition(second, element->getObject(sideBySide ? "Right" : "Bottom"));
}

configb FixedLayoutProjectView::readStateBlock(const LightweightString<wchar_t>& path)
{
   configb block;
   const TextFile file(path, false);
   unsigned line = 0;
   // An empty or absent file gives an empty block without a log entry.
   if (file.getNumLines() > 0 && !block.buildFrom(file, line)) {
      LogStringW(LightweightString<wchar_t>(L"Layout state ") + path + L" is not a settings block: the defaults are used\n");
      // Throws away whatever was read before the parsing failed, so half a block is not applied.
      block = configb();
   }
   return block;
}

void FixedLayoutProjectView::restoreState()
{
   const configb block = readStateBlock(stateFilePath(kStateFile));
   // A missing or unreadable "Tab" gives the default page, whereas a number outside the pages,
   // such as 7, ends as the log page below.
   int page = parseInt(block.read<LightweightString<char>>("Tab"), getDefaultView());
   if (page != eLog && !editingAllowed())
      page = eLog;
   LightweightString<char> r = block.read<LightweightString<char>>("Record");
   LightweightString<char> s = block.read<LightweightString<char>>("Source");
   // State files may hold the modules under these other keys; they are read only when the usual
   // ones are empty.
   if (r.empty())
      r = block.read<LightweightString<char>>("RecordSettings");
   if (s.empty())
      s = block.read<LightweightString<char>>("SourceSettings");
   recordModule_ = restoreEditModule(r);
   sourceModule_ = restoreEditModule(s);
   // A view name is of use only together with its edit. Without one it is dropped, and
   // setupSourceAndRecord() makes a new name.
   sourceViewID_ = sourceModule_.getEdit() ? block.read<LightweightString<char>>("SourceViewID") : LightweightString<char>();
   recordViewID_ = recordModule_.getEdit() ? block.read<LightweightString<char>>("RecordViewID") : LightweightString<char>();
   const BinHandle bin = BinHandle::fromString(block.read<LightweightString<char>>("Bin"));
   if (!bin.isNull() && bin.getBinID().kind() != Cookie::eInvalid)
      bin_ = bin;
   page_ = page >= 0 && page < kPageCount ? eViewType(page) : eLog;
}

// Writes the edit's id, the current time, the marks and the selection as one JSON text, which
// restoreEditModule() recognises by its opening brace. If the edit cannot be opened, the text
// holds just the id.
LightweightString<char> FixedLayoutProjectView::getPersistableString(const EditModule& module)
{
   if (!module.getEdit())
      return LightweightString<char>();
   const Cookie cookie = module.getEdit()->getCookie();
   JSON::Builder builder;
   builder.startChild(nullptr);
   builder.add("id", cookie.asWString());
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (edit) {
      builder.add("t", single(module.getCurrentTime(1)));
      // 1e99 stands for a mark that is not set. Such a mark is left out, and restoring then does
      // not touch it.
      if (module.getMarkTime(1) != 1e99)
         builder.add("in", single(module.getMarkTime(1)));
      if (module.getMarkTime(2) != 1e99)
         builder.add("out", single(module.getMarkTime(2)));
      builder.startChild("sel");
      // Lists only the channels that are not selected, each with the value false; for the others
      // restoring leaves the module's selection as it is.
      for (const IdStamp& id : edit->content().getChanIds(eChanAny, 15))
         if (!module.isSelected(id))
            builder.add(id.asString().c_str(), false);
      builder.endChild();
   }
   builder.endChild();
   return toUTF8(builder.getOutput());
}

double FixedLayoutProjectView::restoreTime(const EditPtr& edit, const Zb::Ptr<JSON::Element>& object, const char* name)
{
   if (!object || !object->hasNum(name))
      return -1.0;
   const double value = object->getDouble(name, -1.0);
   if (!std::isfinite(value))
      return -1.0;
   if (!edit)
      return value;
   const double frame = edit->getFrameTime();
   // Saved times have passed through single precision and may lie slightly off a frame. Half a
   // frame is added before rounding: with a frame time of 0.04, a saved 1.0199 goes in as 1.0399.
   // Without a usable frame time the value is returned unchanged.
   return frame > 0 ? res_round(value + 0.5 * frame, frame) : value;
}

EditModule FixedLayoutProjectView::restoreEditModule(const LightweightString<char>& text)
{
   if (text.empty())
      return EditModule();
   // Two forms are read: the JSON object written today and the older list of pairs, handled
   // further down.
   if (text.c_str()[0] == '{') {
      const Zb::Ptr<JSON::Element> object = JSON::parse(text);
      if (!object || !object->isObject() || !object->hasString("id"))
         return EditModule();
      // If the edit no longer exists, the module is empty and the selection below is skipped.
      EditModule module = moduleOn(object->getString("id"));
      const EditPtr edit = module.getEdit();
      module.setCurrentTime(restoreTime(edit, object, "t"));
      if (object->hasNum("in"))
         module.markAllAt(restoreTime(edit, object, "in"), 1, true);
      if (object->hasNum("out"))
         module.markAllAt(restoreTime(edit, object, "out"), 2, true);
      // Goes through the edit's channels and not the saved names, so names of channels that have
      // since been removed are ignored.
      if (const Zb::Ptr<JSON::Element> sel = object->getObject("sel"); sel && edit)
         for (const IdStamp& id : edit->content().getChanIds(eChanAny, 15))
            if (sel->has(id.asString().c_str()))
               module.setSelected(id, sel->getBool(id.asString().c_str(), true));
      return module;
   }
   // "id=X|t=12.5|in=10" opens X, sets the time to 12.5 and mark 1 to 10, and leaves mark 2 alone.
   // Times in this form are used as read, without rounding to a frame.
   const LightweightVector<Zb::AttribValuePair> pairs = Zb::AttribValuePair::vecFromString(text, '=', '|');
   const LightweightString<char> id = Zb::AttribValuePair::getValue("id", pairs);
   if (id.empty())
      return EditModule();
   EditModule module = moduleOn(id);
   double value = 0;
   if (pairNumber(pairs, "t", value))
      module.setCurrentTime(value);
   if (pairNumber(pairs, "in", value))
      module.markAllAt(value, 1, true);
   if (pairNumber(pairs, "out", value))
      module.markAllAt(value, 2, true);
   return module;
}

// Adds the saved settings to the block and replaces those with the same key. A null element or one
// that is not an object changes nothing, so a pane without saved state keeps its defaults.
void FixedLayoutProjectView::setConfigFromJSON(configb& block, const Zb::Ptr<JSON::Element>& element)
{
   if (!element || !element->isObject())
      return;
   for (unsigned i = 0, count = element->getNumChildren(); i < count; ++i) {
      const Zb::Ptr<JSON::Element> child = element->getChild(int(i));
      if (!child || child->getType() != JSON::Element::eString)
         continue;
      // "String=true" splits at the equals sign; the part in front is dropped and "true" is stored
      // under the child's name.
      const Zb::AttribValuePair pair(child->asString(), '=');
      block.set(element->getName(int(i)), pair.getValue());
   }
}

// The initial sequence -------------------------------------------------------------------------

EditPtr FixedLayoutProjectView::getInitialSequence()
{
   EditPtr result;
   const Zb::Ptr<BinData> sequences = ProjectFilterManager::instance()->getFilterResults(LogsFilter::getBinID(eLogSequence));
   if (sequences && sequences->numItems(0) > 0) {
      const Zb::Ptr<BinData> bin = BinUtils::makeBin(*sequences);
      bin->sortBy(LogAttribute(LogAttribute::eType(3)), true);
      const Cookie clipboard = get_clipboard_cookie(false);
      for (uint32_t n = 0, count = bin->numItems(0); n < count; ++n) {
         const Cookie cookie = bin->getItem(n).cookie;
         EditPtr edit;
         edit.i_open(cookie, eOpenNormal);
         // Passes over edits that cannot be opened, the clipboard and those isKemroll() picks out.
         if (!edit || (!clipboard.isNull() && cookie == clipboard) || isKemroll(cookie))
            continue;
         // Kept before the test for content: the first sequence with content ends the search, but
         // if all the candidates are empty the last one is still used and no new edit is made.
         result = edit;
         if (!result->isEmpty(1))
            break;
      }
   }
   // No sequence qualified, so a new empty one is created; the caller reads the result without a
   // null check.
   if (!result) {
      const EditModifier made = createEmptyEdit(Cookie(), LightweightString<wchar_t>(), 1, 4, 1e99, Zb::FrameRate(0));
      result = made.getEdit();
   }
   return result;
}
