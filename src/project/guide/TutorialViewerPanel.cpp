/*
 * Plays tutorials step by step inside a panel: a tree picks the tutorial, a sandbox window holds
 * its component widgets, and a drawn pointer, a message box and sent mouse events act out the
 * phases. During playback a ticker adds elapsed time, which selects a phase; setPhase then syncs
 * widgets, message, pointer and queued clicks. Regions read from the widgets give the pointer and
 * message targets, and the timing cache is built from those regions, so code that refreshes
 * regions_ recomputes the timing next. Notices from the tutorial store and key presses feed the
 * same start, stop and setTutorial calls.
 */
#include "project/guide/TutorialViewerPanel.h"

#include "OS/iFileManager.h"
#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "Zb/Callback.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/Vob.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/importexport/Importer.h"
#include "outside/editing/VobManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/CoordinateOrigin.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/GenIcon.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TipWindow.h"
#include "outside/toolkit/TreeView.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/YesNoDialogue.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "project/guide/HintManager.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "project/guide/TutorialCreatorPanel.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/TutorialTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The playback timer: while registered for time events, each tick runs the panel's timer step.
class TutorialTicker : public EventHandler
{
public:
   explicit TutorialTicker(TutorialViewerPanel* panel) : panel_(panel) {}
   // Deregisters on destruction, so that the time server is not left with a pointer to a destroyed
   // handler.
   ~TutorialTicker() override { setRegistered(false); }
   int handleEvent(Event& event) override
   {
      // The registered_ test drops a tick that is delivered while playback is off, so the panel's
      // clock moves only between start and stop.
      if (event.type_ == eTimeTick && registered_)
         panel_->handleTimerEvent();
      return 0;
   }
   void setRegistered(bool on)
   {
      // Repeating the present state does nothing, which keeps the register and deregister calls in
      // pairs however often callers stop the ticker; the destructor relies on this too.
      if (on == registered_)
         return;
      registered_ = on;
      if (on)
         EventTimeServer::registerForTimeEvents(this);
      else
         EventTimeServer::deregisterForTimeEvents(this);
   }
   bool registered() const { return registered_; }

private:
   // Not owned: the panel makes this ticker and deregisters it in its own destructor.
   TutorialViewerPanel* panel_;
   bool registered_ = false;
};

namespace {

constexpr unsigned kStoppedGlyph = ZbTTF::ePlay;
constexpr unsigned kPlayingGlyph = ZbTTF::ePause;
constexpr unsigned kStartGlyph = ZbTTF::eRewind;
constexpr unsigned kEndGlyph = ZbTTF::eFastForward;
constexpr unsigned kKeyEvents = eKeyPress | eKeyRelease;
constexpr uint32_t kEscapeKey = 27;
// The drawn pointer's own image: the arrow.
constexpr const wchar_t* kPointerImage = L"default.png";

template <class Obj>
WidgetCallback callbackTo(Obj* object, int (Obj::*method)(const NotifyMsg&), const char* name = "")
{
   // The new callback object is owned by the Zb::Ptr, but it is given a bare pointer to the
   // target, so the target has to outlive the widget that holds the callback. Here the targets are
   // the panel and the widgets are its children.
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Obj, NotifyMsg, int>(object, method)),
                         LightweightString<char>(name));
}

int gap()
{
   return UifStd::getWidgetGap();
}

int row()
{
   return UifStd::getRowHeight();
}

void collectButtons(Glob* glob, std::vector<Button*>& buttons)
{
   // Depth first, parents before their children. The search goes on below a button as well, so a
   // button nested in another one is also found, and the order follows the child order.
   for (Glob* child : glob->children()) {
      if (auto* button = dynamic_cast<Button*>(child))
         buttons.push_back(button);
      collectButtons(child, buttons);
   }
}

// The front-most visible descendant of `glob` under a root point, deepest first; null for none.
Glob* pickUnder(Glob* glob, const XY<int>& point)
{
   const std::vector<Glob*> children = glob->children();
   for (auto it = children.rbegin(); it != children.rend(); ++it) {
      Glob* child = *it;
      // A child that is hidden or does not contain the point is passed over with its whole
      // subtree, so a descendant that sticks out of its parent is not found there.
      if (!child->isVisible() || !child->containsRootPoint(point))
         continue;
      if (Glob* deeper = pickUnder(child, point))
         return deeper;
      // Reached when nothing deeper matched, so the child itself is the hit. The search root is
      // not returned by this call, which lets callers read null as empty background.
      return child;
   }
   return nullptr;
}

// The viewers that exist, oldest first.
std::vector<TutorialViewerPanel*>& liveViewers()
{
   // A function-local static is built on first use, so the list exists whenever the first viewer
   // is constructed, whatever the order of static initialisation. The constructor adds the viewer
   // and the destructor removes it.
   static std::vector<TutorialViewerPanel*> viewers;
   return viewers;
}

} // namespace

// Creation -------------------------------------------------------------------------------------

TutorialViewerPanel::InitArgs::InitArgs()
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
}

TutorialViewerPanel::InitArgs::InitArgs(const Zb::Ptr<Tutorial>& t) : InitArgs()
{
   // The delegated constructor has already set the size; without a tutorial here the panel makes
   // an empty one for itself.
   tutorial = t;
}

XY<int> TutorialViewerPanel::calcSize()
{
   // The tree takes 8 rows of the width and the rest is for the sandbox. With a row height of 20
   // and a gap of 5 the size passed on is 38 * 20 + 5 = 765 by 600.
   return StandardPanel::calcPanelSize(XY<int>(30 * row() + 8 * row() + gap(), 30 * row()), 40, getDefaultBorder());
}

Glob* TutorialViewerPanel::create(GlobCreationInfo* info)
{
   // Null is returned both for missing creation info and for an ID the store does not know, so
   // callers must expect that no panel is made.
   if (!info)
      return nullptr;
   const LightweightString<char> id = info->config.read<LightweightString<char>>("TutorialID");
   const Zb::Ptr<Tutorial> tutorial = TutorialsManager::instance().getTutorial(fromUTF8(id));
   if (!tutorial)
      return nullptr;
   InitArgs args(tutorial);
   // The whole config is passed on because the constructor reads "Admin" from it; the placement
   // set next does not depend on the caller's info.
   args.config = info->config;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return GlobManager::create<TutorialViewerPanel>(args);
}

namespace {

const ResId kNoTutorialsText = 15651;

void openTutorialBuilder()
{
   TutorialsManager& store = TutorialsManager::instance();
   // Takes the first tutorial of the first category that has one. Empty categories are skipped,
   // since front() on an empty list is undefined.
   for (const auto& [category, tutorials] : store.categories_) {
      if (tutorials.empty())
         continue;
      GlobCreationInfo info(-1234, -1234);
      // The ID travels through the config as UTF-8, and create() converts it back before asking
      // the store.
      info.config.set("TutorialID", toUTF8(tutorials.front()->getID()));
      info.config.set("Admin", "1");
      GlobManager::create("TutorialViewerPanel", info);
      return;
   }
   // Nothing to show: the person is told rather than left with a button that does nothing.
   makeMessage(UIString(kNoTutorialsText));
}

const CommandRegistrar tutorialBuilderCommand("TutorialBuilder", &openTutorialBuilder, UIString(999999),
                                              UIString(999999), 2, MapItem());

} // namespace

TutorialViewerPanel::TutorialViewerPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("TutorialViewerPanel");
   // Listed before anything else can ask for the sole live viewer; the destructor takes the entry
   // out again.
   liveViewers().push_back(this);
   // A missing "Admin" entry reads as an empty string, which atoi turns into 0, the ordinary
   // viewer.
   const int admin = atoi(args.config.read<LightweightString<char>>("Admin").c_str());
   setBorder(getDefaultBorder());
   setResizable(false);
   addStandardWidgets(admin != 0 ? 161 : 33);
   setTitle(L"Tutorials");

   const Zb::Rectangle<int> area = getUserArea();
   const int areaWidth = area.x1 - area.x0;
   const int areaHeight = area.y1 - area.y0;

   GlobCreationInfo treeArgs(8 * row(), areaHeight);
   tree_ = createChild<TreeView>(treeArgs, Glob::UserTopLeft(0, 0));
   tree_->setIdString("TutorialTree");
   // The panel is the tree's adaptor: the rows come from getChildItems, so refresh() and
   // findItem() depend on what that method returns.
   tree_->setAdaptor(this);
   tree_->setCallback(callbackTo(this, &TutorialViewerPanel::handleTutorialSelection));

   const XY<int> windowSize = getWindowSize();
   // The window is set against the right edge of the user area, and getWindowSize leaves a strip
   // of one row and two gaps free below it for the controls.
   StandardPanel::InitArgs windowArgs(windowSize.x, windowSize.y);
   window_ = createChild<ComponentsWindow>(windowArgs, Glob::UserTopLeft(areaWidth - windowSize.x, 0));

   // The controls along the bottom of the user area, right of the tree.
   GlobCreationInfo buttonArgs(row(), row());
   const int buttonsY = area.y0;
   // With row 20, gap 5 and a user area 765 wide, the tree ends at 160 and the first button starts
   // at 170. Three buttons and three gaps bring the gauge to 245.
   int x = area.x0 + tree_->width() + 2 * gap();
   start_ = createChild<SymbolButton>(buttonArgs, Glob::BottomLeft(x, buttonsY), kStartGlyph);
   start_->setIdString("TutorialStart");
   start_->setCallback(callbackTo(this, &TutorialViewerPanel::jumpToStart));
   x += row();
   play_ = createChild<SymbolButton>(buttonArgs, Glob::BottomLeft(x, buttonsY), kStoppedGlyph);
   play_->setIdString("TutorialPlay");
   play_->setCallback(callbackTo(this, &TutorialViewerPanel::togglePlayback));
   play_->setContextString(UIString(TutorialTexts::kPlay).getString());
   x += row();
   end_ = createChild<SymbolButton>(buttonArgs, Glob::BottomLeft(x, buttonsY), kEndGlyph);
   end_->setIdString("TutorialEnd");
   end_->setCallback(callbackTo(this, &TutorialViewerPanel::jumpToEnd));
   x += row() + 3 * gap();
   // The width is what remains beside the three buttons. For a window 595 wide, buttons of 20 and
   // a gap of 5 it is 595 - 75 = 520, so a gauge starting at 245 ends at 765, the right edge. The
   // lower bound of 1 keeps the size positive in a narrow window.
   Gauge::InitArgs gaugeArgs(std::max(1, window_->width() - 3 * (gap() + play_->width())), gap());
   progress_ = createChild<Gauge>(gaugeArgs, Glob::BottomLeft(x, buttonsY + (row() - gap()) / 2));
   progress_->setIdString("TutorialProgress");
   const Palette palette = UifStd::getColourScheme();
   progress_->setCols(palette.subheadingText(), palette.childWindow(1));
   start_->setActive(false);

   for (const auto& [category, tutorials] : TutorialsManager::instance().categories_)
      tree_->setExpanded(category, true);
   tree_->refresh();
   for (const auto& [category, tutorials] : TutorialsManager::instance().categories_)
      tree_->setExpanded(category, true);
   if (args.tutorial)
      selectInTree(args.tutorial->getID());

   // The clips come first because the sequence is cut from them, and both precede setTutorial,
   // whose viewer and timeline widgets are created on viewable_.
   makeClips();
   makeSequence();

   GlobCreationInfo pointerArgs(GenIcon::iconSize() / 2, GenIcon::iconSize() / 2);
   pointer_ = createChild<GenIcon>(pointerArgs, Glob::BottomLeft(0, 0), IconSet(kPointerImage));
   pointer_->setIdString("TutorialPointer");
   // The pointer lies on top of the widgets it points at, so it must not take the user's clicks
   // meant for them.
   pointer_->setPickable(false);
   pointer_->setVisible(false);

   ticker_ = Zb::Ptr<TutorialTicker>(new TutorialTicker(this));
   // A viewer opened without a tutorial gets an empty one, so tutorial_ is set from here on. It
   // has to follow the creation of window_, play_ and progress_, which setTutorial uses without a
   // null check.
   setTutorial(args.tutorial ? args.tutorial : Zb::Ptr<Tutorial>(new Tutorial(args.name)), 0);

   // The returned guard is kept in guards_ for the panel's lifetime; the destructor clears the
   // list to end the listening.
   guards_.push_back(TutorialsManager::instance().notifier_.addListener(
      makeUIThreadCallback(this, &TutorialViewerPanel::handleTutorialsChange, false),
      NotifyMsgTypeDictionary::instance().generalType()));
   window_->setPickable(false);
   // The event mask is packed into the context pointer and unpacked in fsFilterThis. It is a
   // number, not an address, and must not be dereferenced.
   getEventInterceptStack(0).push(this, reinterpret_cast<void*>(uintptr_t(kKeyEvents)));
   // Escape closes the viewer as its close button does (intercept lets it by).
   DialogueRules::setCancellable(this);
}

TutorialViewerPanel::~TutorialViewerPanel()
{
   // The key filter and the live list hold bare pointers to this panel, so both entries go before
   // the rest is taken down.
   getEventInterceptStack(0).remove(this);
   liveViewers().erase(std::remove(liveViewers().begin(), liveViewers().end(), this), liveViewers().end());
   if (ticker_)
      ticker_->setRegistered(false);
   // stopPlayback is not called here, so a viewer destroyed while playing has to turn the hints
   // back on itself. After a normal stop the value is -1 and nothing happens.
   if (hintsToRestore_ == 1)
      HintManager::instance()->setHintsEnabled(true, false);
   guards_.clear();
   // The builder, creator and menu are separate top-level panels rather than children of this one,
   // so they are closed here explicitly.
   builder_.deleteGlob();
   creator_.deleteGlob();
   menu_.deleteGlob();
}

// Tree -------------------------------------------------------------------------------------------

std::vector<iTreeViewAdaptor::Item> TutorialViewerPanel::getChildItems(const LightweightString<wchar_t>& id) const
{
   const TutorialsManager& store = TutorialsManager::instance();
   const Palette palette = UifStd::getColourScheme();
   std::vector<Item> items;
   // An empty ID asks for the top level, whose rows are the categories; any other ID is taken as a
   // category name. Category rows are keyed by that name and tutorial rows by tutorial ID, which
   // is why the selection handler can look the key up directly.
   if (id.empty()) {
      for (const auto& [category, tutorials] : store.categories_) {
         // The shift binds tighter than the bar, so the flag stays in the low bits and the kind of
         // item starts at bit 8.
         Item item(UIString(category), palette.subheadingText(), category, kOpenable | kCategoryItem << 8);
         items.push_back(item);
      }
      return items;
   }
   for (const Zb::Ptr<Tutorial>& t : store.getCategoryContents(id)) {
      Item item(UIString(t->name_), palette.text(0), t->getID(), kTutorialItem << 8);
      items.push_back(item);
   }
   return items;
}

int TutorialViewerPanel::handleTutorialSelection(const NotifyMsg&)
{
   const LightweightString<wchar_t> key = tree_->getSelectedItemKey();
   const Zb::Ptr<Tutorial> chosen = TutorialsManager::instance().getTutorial(key);
   // A category row names no tutorial: the tutorial shown stays.
   if (!chosen || chosen == tutorial_)
      return 0;
   // Playback is stopped and the clock set to 0 before the change, because setTutorial places the
   // components from elapsed_ and would otherwise begin the new tutorial part-way through.
   stopPlayback();
   resetPlayback();
   setTutorial(chosen, 1);
   return 1;
}

int TutorialViewerPanel::handleTutorialsChange(const NotifyMsg& msg)
{
   const Zb::Ptr<Tutorial> payload = msg.getData<Tutorial>();
   switch (TutorialsManager::noticeCode(msg)) {
   case TutorialsManager::kAdded:
      // The tree is refreshed first so that the row of the new tutorial can be found, and its
      // category is opened before the row is selected.
      tree_->refresh();
      if (payload) {
         stopPlayback();
         tree_->setExpanded(payload->category_, true);
         selectInTree(payload->getID());
         setTutorial(payload, 1);
      }
      break;
   case TutorialsManager::kChanged:
      // IDs are compared, not pointers, so a changed tutorial that arrives as a different object
      // still replaces the one shown. Changes to other tutorials leave the display alone.
      if (payload && tutorial_ && payload->getID() == tutorial_->getID()) {
         stopPlayback();
         tree_->refresh();
         setTutorial(payload, 1);
      }
      break;
   case TutorialsManager::kDeleted:
      if (payload && payload == tutorial_) {
         // When the tutorial shown is deleted, the first one left in any category takes its place.
         for (const auto& [category, tutorials] : TutorialsManager::instance().categories_) {
            if (tutorials.empty())
               continue;
            tree_->refresh();
            tree_->setExpanded(category, true);
            selectInTree(tutorials.front()->getID());
            setTutorial(tutorials.front(), 1);
            break;
         }
      } else {
         tree_->refresh();
      }
      break;
   default:
      break;
   }
   return 0;
}

void TutorialViewerPanel::selectInTree(const LightweightString<wchar_t>& id)
{
   // A negative index means that the ID has no row, and the selection then stays as it is.
   const int at = tree_->findItem(id);
   if (at >= 0)
      tree_->changeSelectedItem(tree_->getItem(unsigned(at)).text.getString());
}

void TutorialViewerPanel::setTutorial(const Zb::Ptr<Tutorial>& tutorial, int redraw)
{
   tutorial_ = tutorial;
   // The cached durations belong to the previous tutorial. With the flag cleared, getDuration
   // computes from the phases of the new one until recomputeTiming has run.
   timingValid_ = false;
   // Clearing phase_ sends setPhase through its full branch, which builds widgets and message
   // instead of only moving what is there.
   phase_ = Zb::Ptr<Tutorial::Phase>();
   setPhase(phaseAt(0), redraw);
   // Regions can be read only once setPhase has created the widgets, and the timing needs the
   // regions, because the length of a pure pointer move depends on where its targets are.
   regions_ = getActiveRegions();
   recomputeTiming();
   // A tutorial of one phase or none cannot be started from the button.
   play_->setActive(phaseCount() > 1);
   progress_->setActive(phaseCount() > 1);
   // An open builder was made from the previous tutorial and its regions, so it is replaced by one
   // made from the current state.
   if (builder_.valid()) {
      builder_.deleteGlob();
      showEditorPanel();
   }
}

// Menu -------------------------------------------------------------------------------------------

MenuData TutorialViewerPanel::reviewMenu()
{
   MenuData data;
   data.add(MenuItem(UIString(ellipsisResourceStrW(LobbyTexts::kCreate)),
                     WidgetCallback(makeUIThreadCallback(this, &TutorialViewerPanel::createNewTutorial, true), "create")));
   data.add(MenuItem(UIString(TutorialTexts::kEdit),
                     WidgetCallback(makeUIThreadCallback(this, &TutorialViewerPanel::handleEditRequest, true), "edit")));
   MenuItem remove(UIString(ellipsisResourceStrW(TutorialTexts::kDeleteTutorial)),
                   WidgetCallback(makeUIThreadCallback(this, &TutorialViewerPanel::deleteTutorial, true), "delete"));
   remove.setTextFormat(0);
   data.add(remove);
   return data;
}

int TutorialViewerPanel::createNewTutorial(const NotifyMsg&)
{
   if (creator_.valid())
      return 0;
   TutorialCreatorPanel::InitArgs args;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   // The holder lets a later request see that the creator panel is still open and leave it at
   // that.
   creator_.set(GlobManager::create<TutorialCreatorPanel>(args), true);
   return 1;
}

int TutorialViewerPanel::handleEditRequest(const NotifyMsg&)
{
   if (builder_.valid())
      return 0;
   showEditorPanel();
   return 1;
}

int TutorialViewerPanel::deleteTutorial(const NotifyMsg&)
{
   // The empty tutorial made for a viewer without one is not in the store, so there is nothing to
   // ask about.
   if (!tutorial_ || !TutorialsManager::instance().getTutorial(tutorial_->getID()))
      return 0;
   // Asks first; only Yes deletes, and it deletes the tutorial that was asked about.
   struct Deleter : iCallbackBase<int, NotifyMsg>
   {
      explicit Deleter(const Zb::Ptr<Tutorial>& t) : tutorial(t) {}
      int execute(const NotifyMsg&) override
      {
         TutorialsManager::instance().deleteTutorial(tutorial);
         return 0;
      }
      // Held by its own pointer, so that a change of selection while the question is open does not
      // alter which tutorial is deleted.
      Zb::Ptr<Tutorial> tutorial;
   };
   const std::vector<WidgetCallback> callbacks{
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Deleter(tutorial_)), "yes"), WidgetCallback()};
   makeYesNoDialogue(UIString(L"Tutorials"), UIString(LightweightString<wchar_t>(L"Delete the tutorial \"") + tutorial_->name_ + L"\"?"), callbacks,
                     nullptr, 0, 1);
   return 1;
}

void TutorialViewerPanel::showEditorPanel()
{
   // The builder works on a clone, which keeps unfinished edits out of the tutorial being shown.
   // It also gets the regions as last read, for picking targets.
   TutorialBuilderPanel::InitArgs args(TutorialsManager::instance().clone(tutorial_), regions_);
   // Beside the viewer; where the root window is too small for that, as far right and as tall
   // as it allows, so that the whole builder shows.
   int x = getX() + width() + gap();
   int y = getY();
   const int rootWidth = glib_getRootWindowWidth();
   const int rootHeight = glib_getRootWindowHeight();
   if (rootWidth > 0 && rootHeight > 0) {
      args.height = std::min(args.height, rootHeight);
      // With a root width of 1920 and a builder 600 wide, a wished x of 1500 becomes 1320. If the
      // root were narrower than the builder the inner value would be negative, and the outer bound
      // makes it 0.
      x = std::max(0, std::min(x, rootWidth - args.width));
      y = std::max(0, std::min(y, rootHeight - args.height));
   }
   args.placement = Glob::Placement{GlobPlacement::eNone, x, y, 0};
   builder_.set(GlobManager::create<TutorialBuilderPanel>(args), true);
}

int TutorialViewerPanel::handleEvent(Event& event)
{
   // A right press of the pointer that no child took (it carries no canvas), or one sent to
   // the panel itself; not the clicks playback sends to sandbox widgets.
   if (event.type_ == eMouseRightPress && (!event.canvas_ || event.canvas_ == canvas())) {
      // A second right press replaces the open menu instead of stacking another on it.
      menu_.deleteGlob();
      // The height has room for three entries, the number reviewMenu() returns, so the two must be
      // changed together.
      GlobCreationInfo info(12 * row(), 3 * Menu::kEntryHeight);
      // Under the pointer, kept on the root window near its edges.
      int x = event.mouse_.root.x;
      int y = event.mouse_.root.y - info.height;
      const int rootWidth = glib_getRootWindowWidth();
      if (rootWidth > 0)
         x = std::min(x, rootWidth - info.width);
      info.placement = Glob::Placement{GlobPlacement::eNone, std::max(0, x), std::max(0, y), 0};
      auto* menu = new Menu(reviewMenu(), info);
      menu->setIdString("TutorialMenu");
      // The menu goes once an item is chosen.
      menu->setChoiceHandler([menu](const MenuItem& item) {
         item.getCallback().run();
         // The item's callback has run by now. Deletion is requested rather than done on the spot
         // because this handler is still being run by the menu itself.
         GlobManager::requestDeletion(menu);
      });
      menu_.set(menu, true);
      return 1;
   }
   return StandardPanel::handleEvent(event);
}

// Sandbox media ----------------------------------------------------------------------------------

void TutorialViewerPanel::makeClips()
{
   // Both sandbox media files are imported together; only a wholly successful import gives
   // clips, named text 10042 and their number.
   clips_.clear();
   Importer importer{LoggerHandle()};
   const LightweightString<wchar_t> folder = TutorialsManager::getLocation();
   const std::vector<LightweightString<wchar_t>> files = {joinPaths(folder, L"tutorial1.mov"),
                                                          joinPaths(folder, L"tutorial2.mp4")};
   importer.startMultiFile(Importer::buildImportListFromFileList(files, nullptr, false));
   // After a failed import clips_ stays empty, and makeSequence copes with that by making a
   // sequence without segments.
   if (importer.getStatus() != Importer::eSucceeded)
      return;
   for (const EditPtr& clip : importer.getEditsMade()) {
      if (!clip)
         continue;
      clip->setImported(false);
      wchar_t number[8];
      // The number is taken before the clip is added, so the first is 1, and skipped null entries
      // leave no hole in the numbering.
      swprintf(number, 8, L"%u", unsigned(clips_.size() + 1));
      clip->setName(UIString(TutorialTexts::kClipPrefix).getString() + number, false);
      clips_.push_back(clip);
   }
}

void TutorialViewerPanel::makeSequence()
{
   // Missing media is logged but does not stop the sandbox: the sequence is still made, with
   // whatever clips there are.
   if (clips_.size() < 2) {
      const LightweightString<wchar_t> folder = TutorialsManager::getLocation();
      Log(L"Tutorial sandbox: sandbox media missing (%ls, %ls); the sequence holds %u clips\n",
          joinPaths(folder, L"tutorial1.mov").c_str(), joinPaths(folder, L"tutorial2.mp4").c_str(),
          unsigned(clips_.size()));
   }
   EditModifier made = EditManager::makeNewEdit(Cookie(), 1, 2, 6.0, Zb::eFrameRateNone);
   // On failure the method returns with sequence_ and viewable_ untouched, so an earlier sequence
   // stays in use.
   if (!made)
      return;
   EditPtr sequence;
   sequence.i_open(made->getCookie(), eOpenNormal);
   if (!sequence)
      return;
   sequence->setImported(false);

   // The first clip over the whole 6 s, then the second overwriting from 2 s: two segments.
   // Each source is marked over its length from its current time (the engine here takes a
   // marked range).
   const struct
   {
      double at;
      double length;
   } placements[] = {{0.0, 6.0}, {2.0, 4.0}};
   // The bound of 2 is the length of the placements table and has to follow it. For i = 1 the clip
   // is opened at 2.0, marked from 2.0 to 6.0 and laid at 2.0 in the sequence.
   for (size_t i = 0; i < clips_.size() && i < 2; ++i) {
      EditModule clip(clips_[i], placements[i].at);
      clip.markAllAt(NumRange(placements[i].at, placements[i].at + placements[i].length), true);
      Editor::apply(clip, EditModule(sequence, placements[i].at), 2, 0);
   }

   sequence_ = sequence;
   // An existing viewable_ is kept and given the new edit, because the viewer and timeline widgets
   // were created on that object. A rebuild after playback therefore needs no new widgets.
   if (viewable_)
      viewable_->setEdit(sequence_, false);
   else if ((viewable_ = VobManager::createVob(sequence_->getCookie(), Vob::makeUniqueID())))
      viewable_->setTrimViewType(2);
}

// Geometry ---------------------------------------------------------------------------------------

XY<int> TutorialViewerPanel::getWindowSize() const
{
   const Zb::Rectangle<int> area = getUserArea();
   // The inverse of the constructor's layout: the tree's 8 rows and two gaps come off the width,
   // one button row and two gaps off the height. A user area of 765 by 600 with row 20 and gap 5
   // gives 595 by 570.
   return XY<int>(std::max(1, (area.x1 - area.x0) - 8 * row() - 2 * gap()),
                  std::max(1, (area.y1 - area.y0) - row() - 2 * gap()));
}

void TutorialViewerPanel::reshape()
{
   if (pointer_) {
      const XY<int> at = getPointerPosition(elapsed_);
      pointer_->setPos(at.x, at.y);
   }
}

void TutorialViewerPanel::draw()
{
   StandardPanel::draw();
   // Raised again on each draw, so that widgets created later do not cover the pointer.
   if (pointer_)
      pointer_->popToTop(false);
}

void TutorialViewerPanel::redrawPanel()
{
   reshape();
   redraw();
}

// Components and regions -------------------------------------------------------------------------

XY<int> TutorialViewerPanel::getComponentPosition(const LightweightString<char>& name) const
{
   if (!tutorial_)
      return XY<int>(0, 0);
   // The time passed on counts from the start of the current phase, not of the tutorial. At 2.5 s
   // in a phase that began at 2.0 s it is 0.5.
   const double t = phase_ ? elapsed_ - getStartTime(phase_) : 0.0;
   const XY<double> f = tutorial_->getComponentPosition(name, float(t));
   // Positions are fractions of the sandbox window: 0.25 in a window 600 wide gives x = 150, with
   // any remainder cut off.
   return XY<int>(int(window_->width() * f.x), int(window_->height() * f.y));
}

Glob* TutorialViewerPanel::createWidgetForComponent(const Tutorial::UIComponent& component)
{
   const XY<int> pos = getComponentPosition(component.name);
   const XY<int> size(int(component.size.x * window_->width()), int(component.size.y * window_->height()));
   const Glob::Placement at = Glob::BottomLeft(pos.x, pos.y);
   // Two names select the real viewer and timeline, which share viewable_ and so show the same
   // sequence. Every other name becomes a label carrying that name.
   if (component.name == "RecordViewer") {
      FixedViewer::InitArgs args(viewable_, FixedViewer::kAllFeatures);
      Glob* viewer = window_->createChild<TutorialViewer>(args, at);
      viewer->resize(size.x, size.y);
      return viewer;
   }
   if (component.name == "RecordTimeLine") {
      EditGlob::InitArgs base(viewable_.get(), XY<int>(0, 0));
      TutorialTimeline::InitArgs args(base);
      args.displayOptions = FixedTimeLine::getFlags();
      Glob* timeline = window_->createChild<TutorialTimeline>(args, at);
      timeline->resize(size.x, size.y);
      return timeline;
   }
   // A label is made at its size and keeps it, whatever its text.
   return window_->createChild<TextLabel>(GlobCreationInfo(size.x, size.y), at, UIString(fromUTF8(component.name)));
}

bool TutorialViewerPanel::syncComponents()
{
   bool changed = false;
   std::vector<std::pair<Tutorial::UIComponent, Glob*>> old;
   // The previous list is moved aside and matched by name. Entries taken over go back into
   // widgets_, and whatever is left in old at the end is no longer wanted and is deleted.
   old.swap(widgets_);
   if (tutorial_) {
      for (const Tutorial::UIComponent& component : tutorial_->components_) {
         auto found = std::find_if(old.begin(), old.end(), [&](const auto& p) { return p.first.name == component.name; });
         // A widget that has been destroyed elsewhere counts as missing and is made anew; its
         // stale entry stays in old, where the same check keeps it from being deleted twice.
         if (found != old.end() && is_good_glob_ptr(found->second)) {
            Glob* widget = found->second;
            const XY<int> pos = getComponentPosition(component.name);
            if (widget->xpos() != pos.x || widget->ypos() != pos.y) {
               widget->setPos(pos.x, pos.y);
               changed = true;
            }
            // A size of 0 by 0 means that none is given, and the widget keeps the one it has.
            const bool sized = component.size.x != 0.0 || component.size.y != 0.0;
            if (sized && (component.size.x != found->first.size.x || component.size.y != found->first.size.y)) {
               widget->resize(int(component.size.x * window_->width()), int(component.size.y * window_->height()));
               changed = true;
            }
            Tutorial::UIComponent kept = component;
            // The earlier size is carried over, so the next comparison is made with the size the
            // widget really has and not with 0 by 0.
            if (!sized)
               kept.size = found->first.size;
            widgets_.emplace_back(kept, widget);
            // Erasing invalidates found, so this has to stay after the last use of its contents.
            old.erase(found);
         } else {
            widgets_.emplace_back(component, createWidgetForComponent(component));
            changed = true;
         }
      }
   }
   for (auto& [component, widget] : old) {
      if (is_good_glob_ptr(widget))
         delete widget;
      changed = true;
   }
   return changed;
}

std::vector<iActiveRegion::Region> TutorialViewerPanel::getActiveRegions() const
{
   std::vector<iActiveRegion::Region> regions;
   const LightweightString<wchar_t> symbolFont = getZbUtilityFontName();
   for (const auto& [component, widget] : widgets_) {
      if (!is_good_glob_ptr(widget))
         continue;
      // A cross-cast from the widget to the interface: widgets such as the timeline add regions of
      // their own, in addition to those of the buttons inside them.
      if (const auto* own = dynamic_cast<const iActiveRegions*>(widget)) {
         const auto more = own->getActiveRegions();
         regions.insert(regions.end(), more.begin(), more.end());
      }
      std::vector<Button*> buttons;
      collectButtons(widget, buttons);
      // Region names start with the widget's ID string, so equal button labels in different
      // widgets stay apart. A button labelled "Play" in a widget with the ID "A" is named
      // "A:Play". Tutorials refer to these names, so changing an ID or a label breaks their
      // targets.
      const LightweightString<wchar_t> prefix = fromUTF8(widget->idstring()) + L":";
      for (Button* button : buttons) {
         // A label in the symbol font is a glyph code with no readable name, so the glyph's
         // description replaces it. A button without a label is named by the context text at its
         // centre.
         LightweightString<wchar_t> label = button->getLabel().getString();
         if (!label.empty() && button->getFontDescription().name_ == symbolFont)
            label = ZbTTF::getDescription(unsigned(label[0]));
         else if (label.empty())
            label = button->contextString(button->width() / 2, button->height() / 2);
         regions.push_back({button->getX(), button->getY(), button->getX() + button->width(),
                            button->getY() + button->height(), prefix + label});
      }
   }
   return regions;
}

bool TutorialViewerPanel::showActiveRegions(bool show)
{
   // Works only while exactly one viewer exists; with none or several it is not clear which is
   // meant, and false is returned.
   if (liveViewers().size() != 1)
      return false;
   liveViewers().front()->showActiveRegionsInternal(show);
   return true;
}

void TutorialViewerPanel::showActiveRegionsInternal(bool show)
{
   if (!show) {
      for (RegionHighlight* highlight : highlights_)
         if (is_good_glob_ptr(highlight))
            delete highlight;
      highlights_.clear();
   } else if (highlights_.empty()) {
      // The regions are read again since widgets may have moved, and the timing follows because it
      // is derived from them. If highlights are already up, showing them again only redraws.
      regions_ = getActiveRegions();
      recomputeTiming();
      const int wx0 = window_->getX(), wy0 = window_->getY();
      const int wx1 = wx0 + window_->width(), wy1 = wy0 + window_->height();
      for (const iActiveRegion::Region& region : regions_) {
         // The region is put in order and cut to the sandbox window. With a window from 100 to
         // 500, a region from 450 to 600 gets a frame from 450 to 500; one wholly outside comes
         // out with no width and is skipped.
         const int x1 = std::max(std::min(region.x1, region.x2), wx0);
         const int x2 = std::min(std::max(region.x1, region.x2), wx1);
         const int y1 = std::max(std::min(region.y1, region.y2), wy0);
         const int y2 = std::min(std::max(region.y1, region.y2), wy1);
         if (x2 - x1 <= 0 || y2 - y1 <= 0)
            continue;
         // The frame is drawn at the cut size, but it carries the full region, so a pick reports
         // the uncut coordinates.
         RegionHighlight::InitArgs args(region, XY<int>(x2 - x1, y2 - y1));
         highlights_.push_back(createChild<RegionHighlight>(args, Glob::BottomLeft(x1 - getX(), y1 - getY())));
      }
   }
   redrawPanel();
}

// Timing -----------------------------------------------------------------------------------------

uint16_t TutorialViewerPanel::phaseCount() const
{
   // The cap keeps the count within 16 bits; without it 65536 phases would wrap round to 0.
   return tutorial_ ? uint16_t(std::min<size_t>(tutorial_->phases_.size(), 0xFFFF)) : 0;
}

Zb::Ptr<Tutorial::Phase> TutorialViewerPanel::phaseAt(uint16_t index) const
{
   return tutorial_ ? tutorial_->getPhase(index) : Zb::Ptr<Tutorial::Phase>();
}

float TutorialViewerPanel::computeDuration(uint16_t index, const XY<int>* starts) const
{
   const uint16_t count = phaseCount();
   if (index >= count)
      return 0.0f;
   const Zb::Ptr<Tutorial::Phase> phase = phaseAt(index);
   if (!phase)
      return 0.0f;
   // The order of the tests sets the priority: an explicit duration, then half a second for an
   // action, then reading time for a message, and last the travel time of the pointer.
   if (phase->duration != 0.0f)
      return phase->duration;
   if (phase->action.valid())
      return 0.5f;
   const LightweightString<wchar_t>& text = phase->message.text;
   if (!text.empty()) {
      uint16_t spaces = 0;
      for (unsigned i = 0; i < text.size(); ++i)
         if (text[i] == L' ')
            ++spaces;
      // Reading time is 0.2 s for each space, with at least 2 s: 15 spaces give 3 s, while 5
      // spaces would give 1 s and are raised to 2 s.
      return std::max(2.0f, 0.2f * float(spaces));
   }
   // The last phase has no following start to travel to, so without a duration, action or text it
   // lasts no time.
   if (index + 1 >= count)
      return 0.0f;
   const XY<int> from = starts ? starts[index] : getPointerPosition(phase);
   const XY<int> to = starts ? starts[index + 1] : getPointerPosition(phaseAt(uint16_t(index + 1)));
   // The differences are widened to 64 bits so that their squares cannot overflow an int.
   const long long dx = to.x - from.x, dy = to.y - from.y;
   const int distance = int(std::sqrt(double(dx * dx + dy * dy)));
   // The pointer travels at 150 pixels a second: from (100, 100) to (400, 500) is 500 pixels,
   // about 3.33 s.
   return float(distance) / 150.0f;
}

float TutorialViewerPanel::getDuration(uint16_t index) const
{
   if (timingValid_)
      return index < durations_.size() ? durations_[index] : 0.0f;
   return computeDuration(index, nullptr);
}

void TutorialViewerPanel::recomputeTiming()
{
   // Two passes are needed, since the length of a move from phase i depends on the start of phase
   // i + 1. Filling starts_ first also saves walking the phases from the beginning for each one.
   // The flag goes up only when both tables are complete.
   timingValid_ = false;
   const uint16_t count = phaseCount();
   starts_.assign(count, XY<int>());
   durations_.assign(count, 0.0f);
   XY<int> at = windowCentre();
   for (uint16_t i = 0; i < count; ++i) {
      // Stored before the phase's own target is applied: a target moves the pointer during its
      // phase and is reached at the start of the next.
      starts_[i] = at;
      moveToTarget(phaseAt(i), at);
   }
   float total = 0.0f;
   for (uint16_t i = 0; i < count; ++i) {
      durations_[i] = computeDuration(i, starts_.data());
      total += durations_[i];
   }
   timingValid_ = true;
   total_ = total;
}

float TutorialViewerPanel::getStartTime(const Zb::Ptr<Tutorial::Phase>& phase) const
{
   float start = 0.0f;
   const uint16_t count = phaseCount();
   for (uint16_t i = 0; i < count; ++i) {
      if (phaseAt(i) == phase)
         return start;
      start += getDuration(i);
   }
   // A phase that is not in the tutorial gets the total duration.
   return start;
}

float TutorialViewerPanel::getTotalDuration() const
{
   float total = 0.0f;
   const uint16_t count = phaseCount();
   for (uint16_t i = 0; i < count; ++i)
      total += getDuration(i);
   return total;
}

Zb::Ptr<Tutorial::Phase> TutorialViewerPanel::getPhaseAtTime(double t) const
{
   const uint16_t count = phaseCount();
   if (count == 0)
      return {};
   for (uint16_t i = 0; i < count; ++i) {
      const double d = getDuration(i);
      // With durations 2, 0.5 and 1, a time of 2.2 leaves 0.2 after the first phase and falls in
      // the second. The comparison is strict, so a time of exactly 2 already belongs to the
      // second, and a phase of no length is passed over unless it is the last.
      if (d > t)
         return phaseAt(i);
      t -= d;
   }
   // Times at or past the end stay in the last phase, which the final tick of playback relies on.
   return phaseAt(uint16_t(count - 1));
}

Tutorial::Message TutorialViewerPanel::getMessage(const Zb::Ptr<Tutorial::Phase>& phase) const
{
   Tutorial::Message result;
   const uint16_t count = phaseCount();
   for (uint16_t i = 0; i < count; ++i) {
      const Zb::Ptr<Tutorial::Phase> p = phaseAt(i);
      // A message stays in force until a later phase brings another, so the latest valid one up to
      // and including the given phase is the result.
      if (p->message.valid())
         result = p->message;
      if (p == phase)
         break;
   }
   return result;
}

XY<int> TutorialViewerPanel::windowCentre() const
{
   return XY<int>(window_->xpos() + window_->width() / 2, window_->ypos() + window_->height() / 2);
}

void TutorialViewerPanel::moveToTarget(const Zb::Ptr<Tutorial::Phase>& phase, XY<int>& at) const
{
   if (!phase || phase->pointer.target.empty())
      return;
   // Regions are in root coordinates and the result in panel coordinates. A region from x 200 to
   // 260 in a panel at 50 gives 200 + 30 - 50 = 180. The first region of that name wins, and an
   // unknown name leaves the pointer where it was.
   for (const iActiveRegion::Region& region : regions_) {
      if (region.name == phase->pointer.target) {
         at = XY<int>(region.x1 + std::abs(region.x2 - region.x1) / 2 - getX(),
                      region.y1 + std::abs(region.y2 - region.y1) / 2 - getY());
         return;
      }
   }
}

XY<int> TutorialViewerPanel::getPointerPosition(const Zb::Ptr<Tutorial::Phase>& phase) const
{
   // Panel coordinates, y up: the pointer's tip is the icon's bottom-left corner, its position.
   XY<int> at = windowCentre();
   const uint16_t count = phaseCount();
   for (uint16_t i = 0; i < count; ++i) {
      const Zb::Ptr<Tutorial::Phase> p = phaseAt(i);
      // The walk stops before the given phase's own target is applied, so the result is where the
      // pointer stands when that phase begins.
      if (p == phase)
         break;
      moveToTarget(p, at);
   }
   return at;
}

XY<int> TutorialViewerPanel::getPointerPosition(double t) const
{
   const uint16_t count = phaseCount();
   if (count == 0)
      return XY<int>(0, 0);
   const bool cached = timingValid_ && starts_.size() == count;
   // The position for the last phase and for times past the end: the pointer rests at the start of
   // that phase.
   XY<int> result = cached ? starts_[count - 1] : getPointerPosition(phaseAt(uint16_t(count - 1)));
   for (uint16_t k = 0; k + 1 < count; ++k) {
      const double d = getDuration(k);
      if (d > t) {
         // The pointer moves in a straight line over the phase: 0.5 s into a phase of 2 s is a
         // quarter of the way, so from x 100 to x 300 it stands at 150.
         const double f = d == 0.0 ? 0.0 : std::min(1.0, t / d);
         const XY<int> a = cached ? starts_[k] : getPointerPosition(phaseAt(k));
         const XY<int> b = cached ? starts_[k + 1] : getPointerPosition(phaseAt(uint16_t(k + 1)));
         return XY<int>(a.x + int((b.x - a.x) * f), a.y + int((b.y - a.y) * f));
      }
      t -= d;
   }
   return result;
}

// Control ----------------------------------------------------------------------------------------

bool TutorialViewerPanel::isPlaying() const
{
   return ticker_ && ticker_->registered();
}

void TutorialViewerPanel::startPlayback()
{
   startPlayback(msecsNow());
}

void TutorialViewerPanel::startPlayback(double nowMs)
{
   if (isPlaying())
      return;
   setMovable(false);
   ticker_->setRegistered(true);
   HintManager* hints = HintManager::instance();
   // The previous setting is remembered so that stopping turns hints on only if they were on
   // before; -1 stands for no playback in progress.
   if (hints->getHintsEnabled()) {
      hints->setHintsEnabled(false, false);
      hintsToRestore_ = 1;
   } else {
      hintsToRestore_ = 0;
   }
   // The clock starts at this moment, so the time spent paused is not added by the first tick.
   lastTick_ = nowMs;
   play_->setContextString(UIString(TutorialTexts::kStop).getString());
   play_->setGlyph(kPlayingGlyph);
   start_->setActive(true);
   if (elapsed_ >= total_)
      resetPlayback();
   // Regions may have changed since they were last read, and both the pointer path and the
   // durations are derived from them.
   regions_ = getActiveRegions();
   recomputeTiming();
   setPhase(getPhaseAtTime(elapsed_), 1);
}

void TutorialViewerPanel::stopPlayback()
{
   if (!isPlaying())
      return;
   setMovable(true);
   ticker_->setRegistered(false);
   if (hintsToRestore_ == 1)
      HintManager::instance()->setHintsEnabled(true, false);
   hintsToRestore_ = -1;
   contained_.clear();
   play_->setContextString(UIString(TutorialTexts::kPlay).getString());
   play_->setGlyph(kStoppedGlyph);
   // setPhase sends queued events even when nothing is playing, so a click left here would go out
   // after the stop.
   pending_.clear();
}

void TutorialViewerPanel::resetPlayback()
{
   elapsed_ = 0;
   progress_->setMeasure(0);
   start_->setActive(false);
   // The message is a child that may already be gone, hence the check before it is deleted. With
   // message_ null, updateMessage builds the box anew even if the text has not changed.
   if (message_ && is_good_glob_ptr(message_))
      delete message_;
   message_ = nullptr;
   updatePointer();
   redrawPanel();
}

int TutorialViewerPanel::togglePlayback(const NotifyMsg&)
{
   if (isPlaying())
      stopPlayback();
   else
      startPlayback();
   return 1;
}

int TutorialViewerPanel::jumpToStart(const NotifyMsg&)
{
   stopPlayback();
   resetPlayback();
   return 1;
}

int TutorialViewerPanel::jumpToEnd(const NotifyMsg&)
{
   stopPlayback();
   return 1;
}

void TutorialViewerPanel::handleTimerEvent()
{
   handleTimerEvent(msecsNow());
}

void TutorialViewerPanel::handleTimerEvent(double now)
{
   // Times arrive in milliseconds and elapsed_ is in seconds: a tick 40 ms after the last adds
   // 0.04.
   elapsed_ += float(now - lastTick_) / 1000.0f;
   // A tutorial with no length counts as finished at once, which also avoids a division by zero.
   const double fraction = total_ > 0 ? std::min(elapsed_ / total_, 1.0) : 1.0;
   progress_->setMeasure(fraction);
   setPhase(getPhaseAtTime(elapsed_), 1);
   if (fraction >= 1.0) {
      stopPlayback();
      resetPlayback();
      // Clicks sent during playback act on the real sandbox widgets, so a fresh sequence is made
      // for the next run.
      makeSequence();
      // Forgetting the phase makes the next line take setPhase's full branch, which restores the
      // message that resetPlayback removed. Playback is already off, so no clicks are queued.
      phase_ = Zb::Ptr<Tutorial::Phase>();
      setPhase(phaseAt(0), 1);
   }
   lastTick_ = now;
}

// Showing a phase --------------------------------------------------------------------------------

void TutorialViewerPanel::setPhase(const Zb::Ptr<Tutorial::Phase>& phase, int redraw)
{
   bool changed = false;
   // The usual case on a tick: the phase is unchanged, so only components with different start and
   // end positions are moved.
   if (phase && phase == phase_) {
      for (const auto& [component, widget] : widgets_) {
         if (component.pos1 == component.pos2 || !is_good_glob_ptr(widget))
            continue;
         const XY<int> pos = getComponentPosition(component.name);
         if (widget->xpos() != pos.x || widget->ypos() != pos.y) {
            widget->setPos(pos.x, pos.y);
            changed = true;
         }
      }
   } else {
      phase_ = phase;
      // phase_ has to be set first, since createEvents reads its action. Without playback no
      // clicks are made, so browsing tutorials does not operate the sandbox.
      if (isPlaying())
         createEvents();
      changed = syncComponents() || changed;
      changed = updateMessage(redraw) || changed;
   }
   updatePointer();
   // Called for an unchanged phase too, which is how the second event of a click gets out on a
   // later tick.
   issueEvents();
   if (redraw == 1 && changed)
      redrawPanel();
}

bool TutorialViewerPanel::updateMessage(int)
{
   if (!phase_)
      return false;
   const Tutorial::Message m = getMessage(phase_);
   // A missing box counts as a change unless the text is empty, so a message deleted by a reset is
   // shown again.
   if (m.text == lastMessage_.text && m.origin == lastMessage_.origin && m.relativity == lastMessage_.relativity &&
       (message_ || m.text.empty())) {
      lastMessage_ = m;
      return false;
   }
   if (message_ && is_good_glob_ptr(message_))
      delete message_;
   message_ = nullptr;
   lastMessage_ = m;
   if (m.text.empty())
      return true;
   if (!m.target.empty()) {
      const auto found = std::find_if(regions_.begin(), regions_.end(),
                                      [&](const iActiveRegion::Region& r) { return r.name == m.target; });
      // Without its region the message cannot be placed. The old box is gone by now, so a change
      // is still reported.
      if (found == regions_.end())
         return true;
      const TipWindow::InitArgs args(UIString(m.text), m.relativity, Message::padding());
      const XY<int> at = TipWindowBase::calcPosition(Zb::Rectangle<int>(found->x1, found->y1, found->x2, found->y2),
                                                     m.relativity, XY<int>(args.width, args.height), gap());
      // The region and the computed position are in root coordinates, so the panel's origin is
      // subtracted. The other branch works from the window's position in the panel and needs no
      // such step.
      message_ = createChild<TipWindow>(args, Glob::BottomLeft(at.x - getX(), at.y - getY()));
   } else {
      const Message::InitArgs args(m.text);
      const XY<int> size(args.width, args.height);
      const int inset = 2 * gap();
      const XY<int> at = originPosition(m.origin, size, window_->xpos() + inset, window_->ypos() + inset,
                                      window_->xpos() + window_->width() - inset,
                                      window_->ypos() + window_->height() - inset);
      message_ = createChild<Message>(args, Glob::BottomLeft(at.x, at.y));
   }
   // A new child would otherwise lie above the pointer.
   if (pointer_)
      pointer_->popToTop(false);
   return true;
}

Glob* TutorialViewerPanel::getContainedWidget() const
{
   return canvas_to_glob(contained_.getCanvas());
}

void TutorialViewerPanel::updatePointer()
{
   if (!pointer_)
      return;
   if (!phase_) {
      if (pointer_->isVisible())
         pointer_->setVisible(false);
      return;
   }
   // The widget under the pointer's present tip, before the pointer moves.
   const XY<int> tip(pointer_->getX(), pointer_->getY());
   // Only the sandbox window is searched, so the panel's own controls cannot become the target of
   // a played click.
   Glob* under = pickUnder(window_, tip);
   int cursor = GlibCursor::kArrow;
   if (under && under != this && under != window_) {
      contained_.setCanvas(under->canvas());
      cursor = under->contextCursor(XY<int>(tip.x - under->getX(), tip.y - under->getY()));
   }
   // The pointer is drawn as the cursor the widget asks for; the arrow, or a cursor without
   // an image, is the pointer's own image.
   if (cursor != pointerCursor_) {
      const LightweightString<wchar_t> file = glib_getCursorFile(cursor);
      pointer_->reInit(IconSet(file.empty() ? LightweightString<wchar_t>(kPointerImage) : file));
      pointerCursor_ = cursor;
   }
   const XY<int> at = getPointerPosition(elapsed_);
   if (!pointer_->isVisible())
      pointer_->setVisible(true);
   pointer_->setPos(at.x, at.y);
   pointer_->popToTop(false);
}

void TutorialViewerPanel::createEvents()
{
   if (!phase_ || !phase_->action.valid())
      return;
   // The widget found by the latest pointer update; this phase's update follows.
   updatePointer();
   Glob* target = canvas_to_glob(contained_.getCanvas());
   if (!target)
      return;
   Event press(0);
   // The target canvas also lets the panel's handleEvent tell a played right click from one by the
   // user, so playback does not open the panel's menu.
   press.canvas_ = target->canvas();
   const XY<int> at = getPointerPosition(elapsed_);
   // With the panel at (50, 40) and the pointer at (180, 100) the root point is (230, 140); for a
   // target at (200, 120) the local point is (30, 20).
   press.mouse_.root = XY<int>(getX() + at.x, getY() + at.y);
   press.mouse_.local = XY<int>(press.mouse_.root.x - target->getX(), press.mouse_.root.y - target->getY());
   press.keyboard_.modifiers = phase_->action.modifiers;
   uint32_t down = 0, up = 0;
   if (phase_->action.name == "LeftClick") {
      down = eMouseLeftPress;
      up = eMouseLeftRelease;
   } else if (phase_->action.name == "RightClick") {
      down = eMouseRightPress;
      up = eMouseRightRelease;
   } else {
      // Any other action name queues nothing.
      return;
   }
   press.setType(down);
   // The release is a copy of the press, so both go to the same widget at the same point with the
   // same modifiers.
   Event release(press);
   release.setType(up);
   pending_.push_back(press);
   pending_.push_back(release);
}

void TutorialViewerPanel::issueEvents()
{
   if (pending_.empty())
      return;
   // One event for each call: the press goes out with the phase change and the release with the
   // next tick, in the order they were queued.
   event_send(pending_.front(), false);
   pending_.pop_front();
}

// Keys -------------------------------------------------------------------------------------------

int TutorialViewerPanel::fsFilterThis(Event& event, void* context)
{
   const uint32_t mask = uint32_t(reinterpret_cast<uintptr_t>(context));
   // An event passes on unless it is of a type in the mask and has no type bits beyond the key
   // events.
   if ((event.type_ & mask) == 0 || (event.type_ & ~uint32_t(kKeyEvents)) != 0)
      return 0;
   return intercept(event);
}

int TutorialViewerPanel::intercept(Event& event)
{
   // Only the key code goes into the lookup, not the modifiers of the event, so a key held with a
   // modifier finds the same command as the plain key.
   const LightweightString<char> command =
      KeybindingManager::instance()->findCommandBoundToKey(ComplexKeyboardEvent(0, event.keyboard_.key, 0));
   // Leaving the program, and Escape, which closes the front-most panel, go on as usual.
   if (command == "ExitApp" || event.keyboard_.key == kEscapeKey)
      return 0;
   // Commands act on the press alone; acting on the release as well would toggle playback twice
   // for one keystroke.
   if (event.type_ == eKeyPress) {
      if (command == "TogglePlay")
         togglePlayback(NotifyMsg());
      else if (command == "Console.Play" && !isPlaying())
         startPlayback(msecsNow());
      else if (command == "Console.Stop")
         stopPlayback();
      else if (command == "Jump to start" || command == "Jump back")
         jumpToStart(NotifyMsg());
   }
   // All other keys are consumed, releases included, so shortcuts bound elsewhere do not run while
   // the viewer is open.
   return 1;
}

// Message box ------------------------------------------------------------------------------------

int TutorialViewerPanel::Message::padding()
{
   return 3 * gap();
}

TutorialViewerPanel::Message::InitArgs::InitArgs(const LightweightString<wchar_t>& text)
   : paragraphs(TipWindow::makeParagraphs(text))
{
   // The size is computed from the finished paragraphs, which the initialiser list has already
   // built.
   const XY<int> size = calcSize(paragraphs);
   width = size.x;
   height = size.y;
}

XY<int> TutorialViewerPanel::Message::calcSize(const HTMLRenderer::Document& paragraphs)
{
   // The same padding goes into the size here and into the drawing below; if they differed the
   // text would not fit its box.
   return TipWindow::calcSize(paragraphs, padding());
}

TutorialViewerPanel::Message::Message(const InitArgs& args) : Glob(args), paragraphs_(args.paragraphs)
{
   setIdString("TutorialMessage");
   // The box can lie over sandbox widgets, so it must not catch clicks meant for them.
   setPickable(false);
}

TutorialViewerPanel::Message::~Message() = default;

void TutorialViewerPanel::Message::draw()
{
   TipWindow::drawBox(*this, paragraphs_, padding(), gap() / 2);
}
