// The preview's overlay widgets: the console's subclip button, the time strip's cue panel and
// subclip window (only while the pointer is over the preview), the thumbnail strip's clicks,
// and the control panel letting go of its sticky children.
#include "RootCanvasFixture.h"
#include "outside/editing/BinData.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/Button.h"
#include "outside/utility/EditorPreferences.h"
#include "platform/AppKit/WindowServer.h"
#include "project/rooms/PreviewOverlays.h"
#include "project/rooms/FullscreenPreviewWindow.h"
#include "project/rooms/SecondaryDisplay.h"
#include "project/rooms/SubclipPreviewWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

WindowServer::Screen screen(double x, double width, double height)
{
   return WindowServer::screenWithFrame(NSMakeRect(x, 0, width, height));
}

// The entries are copies, so they stay valid when the journal is cleared. The name has to match in
// full; arguments are compared separately by the callers.
std::vector<Journal::Entry> calls(const char* name)
{
   std::vector<Journal::Entry> found;
   for (const Journal::Entry& entry : Journal::entries())
      if (entry.call == name)
         found.push_back(entry);
   return found;
}

// Walks every widget, children included, so a window is found wherever it hangs in the tree. A
// null pointer both starts the walk and ends it. The results are borrowed pointers.
template <class T>
std::vector<T*> live()
{
   std::vector<T*> found;
   for (Glob* g = walk_all_globs(nullptr); g; g = walk_all_globs(g))
      if (auto* t = dynamic_cast<T*>(g))
         found.push_back(t);
   return found;
}

// Sets a stage of two screens, a project and a ten-second clip whose view has the console focus.
// Tests then vary where the pointer is and which edit changes.
class PreviewOverlaysTest : public RootCanvasFixture
{
protected:
   void SetUp() override
   {
      RootCanvasFixture::SetUp();
      openRoot(1280, 720);
      openProject(L"Overlays");
      // The main screen and the preview's screen to its right.
      WindowServer::setScreens({screen(0, 1920, 1080), screen(1920, 1280, 720)});
      // Index 1 is the second screen of the list just set, which spans x from 1920 to 3200.
      SecondaryDisplay::instance()->setMonitorIndex(1);
      edit_ = EditManager::makeNewClip(1, 2, 10.0, Zb::eFrameRateNone, Cookie()).getEdit();
      ASSERT_TRUE(edit_);
      edit_->setName(L"Beach", false);
      view_ = Zb::Ptr<Vob>(new Vob(edit_));
      // Makes view_ the play machine's view, which the thumbnail and sticky tests below compare
      // against.
      set_console_focus(view_.get());
   }

   void TearDown() override
   {
      // There is only a toggle, so it must be used just when the preview is showing; otherwise it
      // would open one here.
      if (SecondaryDisplay::instance()->isVisible())
         SecondaryDisplay::instance()->toggleVisibility();
      set_console_focus(nullptr);
      WindowServer::setMouseLocation(NSPoint{0, 0});
      WindowServer::setScreens({screen(0, 1920, 1080)});
      prefs().removePreference("Fullscreen preview monitor");
      RootCanvasFixture::TearDown();
   }

   // The preview open, with the pointer on its screen or on the main one.
   static void pointerOverPreview(bool over)
   {
      // The preview is opened once and stays open, also when the pointer is on the main screen. A
      // later call only moves the pointer, so position is the single difference between such
      // cases.
      if (!SecondaryDisplay::instance()->isVisible()) {
         SecondaryDisplay::instance()->toggleVisibility();
         // The preview's own control panel would hear the same edit changes: these tests
         // drive widgets of their own.
         FullscreenPreviewWindow* preview = SecondaryDisplay::instance()->getWindow().get();
         if (preview && preview->getControls())
            preview->deleteWidget(preview->getControls());
      }
      // With the screens set above, x = 2400 falls within 1920 to 3200 and x = 600 within the main
      // screen. The assertion after it confirms that the display sees it the same way.
      WindowServer::setMouseLocation(over ? NSPoint{2400, 300} : NSPoint{600, 300});
      ASSERT_EQ(SecondaryDisplay::instance()->containsMouse(), over);
   }

   // Passing an empty view is allowed and gives a strip with no edit to follow.
   TimeStrip* makeStrip(const Zb::Ptr<Vob>& view)
   {
      TimecodeRuler::InitArgs args(view, 1);
      args.width = 600;
      args.placement = Glob::BottomLeft(100, 50);
      return new TimeStrip(args);
   }

   // Sends the change as a notification, the way widgets hear of edits, so every listener gets it
   // and not just the strip under test. The view flags travel apart from the edit's modifications.
   static void tell(const EditPtr& edit, const EditModifications& mods, uint32_t viewFlags = 0)
   {
      EditManager::issueNotification(NotifyMsg(LightweightString<char>(), Zb::Ptr<iObject>(new EditManager::Modification(
                                                                             edit, mods, VobModification(viewFlags)))),
                                     EditManager::editAlteredMsgType_);
   }

   EditPtr edit_;
   Zb::Ptr<Vob> view_;
};

TEST_F(PreviewOverlaysTest, ANewMarkerOpensTheCuePanelAtItsTimeOnlyWhileThePointerIsOverThePreview)
{
   TimeStrip* strip = makeStrip(view_);
   // Sub-type 1 is an added marker and 2 a removed one. A time of 1e99 counts as no time, so in
   // the row with 1e99 and 6.5 the first is passed over and the panel opens at 6.5.
   auto marker = [](int32_t subType, double time) { return EditModification(17, subType, IdStamp(), time); };
   const struct
   {
      const char* name;
      EditModifications mods;
      const char* origin;
      uint8_t flags;
      bool over;
      const char* cueAt; // null: no cue panel
   } cases[] = {
      {"a marker added, pointer over the preview", {marker(1, 4.0)}, "", 0, true, "4"},
      {"the same with the pointer on the main screen", {marker(1, 4.0)}, "", 0, false, nullptr},
      {"the first added marker with a time", {marker(1, 1e99), marker(1, 6.5)}, "", 0, true, "6.5"},
      {"only markers without a time", {marker(1, 1e99)}, "", 0, true, nullptr},
      {"a marker the server added", {marker(1, 4.0)}, "Sarn", 0, true, nullptr},
      {"a marker with the engine's flags", {marker(1, 4.0)}, "", 1, true, nullptr},
      {"a marker removed", {marker(2, 4.0)}, "", 0, true, nullptr},
   };
   for (const auto& c : cases) {
      pointerOverPreview(c.over);
      Journal::clear();
      // The rows are const, so the origin and flags are set on a copy. Either one being set is
      // enough to keep the panel shut.
      EditModifications mods = c.mods;
      mods.setOrigin(c.origin);
      mods.setFlags(c.flags);
      tell(edit_, mods);
      const auto shown = calls("therm::showCuePanel");
      if (!c.cueAt) {
         EXPECT_TRUE(shown.empty()) << c.name;
         continue;
      }
      ASSERT_EQ(shown.size(), 1u) << c.name;
      EXPECT_EQ(shown[0].args, (std::vector<std::string>{c.cueAt, "true"})) << c.name;
   }

   // Only an increase is asked for, since the number of redraws per change is not part of the
   // rule.
   const unsigned redraws = strip->redrawCount();
   tell(edit_, EditModifications{EditModification(1)}, VobModification::eRedrawNeeded);
   EXPECT_GT(strip->redrawCount(), redraws) << "a view change that asks for it redraws the strip";

   TimeStrip* empty = makeStrip({});
   Journal::clear();
   pointerOverPreview(true);
   // Called directly, so the first strip doesn't hear of it. The marker and the pointer's place
   // would open the panel, which leaves the absent view as the reason that it stays shut.
   empty->handleModifications(EditModifications{marker(1, 3.0)}, VobModification());
   EXPECT_EQ(Journal::count("therm::showCuePanel"), 0u) << "a strip without a view does nothing";
}

// The button needs both marks and permission before it does anything. Only then is an edit from
// outside the project added, so in the two rows that make no subclip it stays outside.
TEST_F(PreviewOverlaysTest, TheSubclipButtonAsksThePermissionsManagerAndAddsAnEditNotInTheProjectFirst)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   const struct
   {
      const char* name;
      bool imported;
      bool marked;
      bool allowed;
      bool added;
      bool made;
   } cases[] = {
      {"an edit of the project", true, true, true, false, true},
      {"an edit not yet in the project", false, true, true, true, true},
      {"subclips refused", false, true, false, false, false},
      {"nothing marked", false, false, true, false, false},
   };
   for (const auto& c : cases) {
      // Set for every row, because a row that adds the edit to the project leaves it imported.
      edit_->setImported(c.imported);
      // A fresh module drops the marks of the row before. Without it the last row would still have
      // the section from 2 to 5 and would not be unmarked.
      view_->setEditModule(EditModule(edit_), false);
      if (c.marked) {
         // The last argument tells the start (1) from the end (2).
         view_->setMarkTime(0xFFFFu, 2.0, 1);
         view_->setMarkTime(0xFFFFu, 5.0, 2);
      }
      script.canCreateLogs = c.allowed;
      ViewerConsole::InitArgs args(view_, 2);
      std::unique_ptr<FullscreenViewerConsole> console(new FullscreenViewerConsole(args));
      // Cleared once the console is built, so the lines below come from the button alone.
      Journal::clear();
      ASSERT_NE(console->getSubClipButton(), nullptr);
      console->getSubClipButton()->activate();

      const auto lines = Journal::lines();
      // Gives the index of the first journal line that begins with the name, or -1. Index 0 is a
      // hit, hence the tests for >= 0.
      const auto at = [&](const char* call) {
         for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(call, 0) == 0)
               return int(i);
         return -1;
      };
      EXPECT_EQ(at("EditManager::addToProject") >= 0, c.added) << c.name;
      EXPECT_EQ(at("edcopy_general_copy_range") >= 0, c.made) << c.name;
      // Order is compared only when both calls were found; a missing first call would be -1 and
      // pass as earlier.
      if (c.added && c.made) {
         EXPECT_LT(at("EditManager::addToProject"), at("edcopy_general_copy_range")) << c.name << ": added first";
      }
      // The edit ends up in the project if it was there already or has just been added.
      EXPECT_EQ(edit_->isImported(), c.imported || c.added) << c.name;
      if (c.made) {
         const auto copy = calls("edcopy_general_copy_range");
         ASSERT_EQ(copy.size(), 1u);
         EXPECT_EQ(copy[0].args[1], "16") << c.name;
         EXPECT_EQ(copy[0].args[2].rfind(" (subclip ", 0), 0u) << c.name << ": suffix " << copy[0].args[2];
      }
   }
}

TEST_F(PreviewOverlaysTest, ANewSubclipOfTheStripsEditOpensItsWindowAboveTheStripCentredOnItsStart)
{
   TimeStrip* strip = makeStrip(view_);
   // The start of 2.5 is what the window is centred on further down.
   view_->setMarkTime(0xFFFFu, 2.5, 1);
   view_->setMarkTime(0xFFFFu, 5.0, 2);
   ViewerConsole::InitArgs args(view_, 2);
   std::unique_ptr<FullscreenViewerConsole> console(new FullscreenViewerConsole(args));

   pointerOverPreview(false);
   // The subclip is made here too; only the window depends on the pointer. This also shows that
   // one made earlier isn't caught up with once the pointer moves over.
   console->createSubClip();
   EXPECT_TRUE(live<SubclipPreviewWindow>().empty()) << "pointer elsewhere: no window";

   pointerOverPreview(true);
   console->createSubClip();
   const auto windows = live<SubclipPreviewWindow>();
   ASSERT_EQ(windows.size(), 1u);
   SubclipPreviewWindow* window = windows[0];
   EXPECT_EQ(window->getEdit()->getLogType(), eLogSubclip);
   // Heights count upwards from the bottom, so the strip's y plus its height is its upper edge.
   EXPECT_EQ(window->getY(), strip->getY() + strip->height()) << "just above the strip";
   // f2xi gives a position within the strip, so the strip's own x is added. If it gave 150 with
   // the strip at 100 and a window 200 wide, the window would start at 100 + 150 - 100 = 150.
   EXPECT_EQ(window->getX(), strip->getX() + strip->f2xi(2.5) - window->width() / 2) << "centred on the subclip's start";

   // A subclip of another edit opens nothing.
   delete window;
   // The first window is gone by now, so any window found below would belong to this second edit.
   const EditPtr other = EditManager::makeNewClip(1, 2, 8.0, Zb::eFrameRateNone, Cookie()).getEdit();
   Zb::Ptr<Vob> otherView(new Vob(other));
   otherView->setMarkTime(0xFFFFu, 1.0, 1);
   otherView->setMarkTime(0xFFFFu, 2.0, 2);
   std::unique_ptr<FullscreenViewerConsole> otherConsole(new FullscreenViewerConsole(ViewerConsole::InitArgs(otherView, 2)));
   // The pointer is still over the preview, so the differing edit is what keeps the window from
   // opening.
   otherConsole->createSubClip();
   EXPECT_TRUE(live<SubclipPreviewWindow>().empty()) << "not a subclip of the strip's edit";
}

TEST_F(PreviewOverlaysTest, AThumbnailReleaseGivesItsViewTheConsoleFocusAndShowsItInTheBinViewer)
{
   EXPECT_FALSE(ThumbStrip::getBinSource()) << "no bin viewer open";
   TilesView* bins = makeNewBinView(BinUtils::getDefaultBin(), XY<int>(-1234, -1234), XY<int>(400, 300));
   ASSERT_NE(bins, nullptr);
   EXPECT_TRUE(ThumbStrip::getBinSource()) << "the open bin viewer's bin";

   const EditPtr second = EditManager::makeNewClip(1, 2, 8.0, Zb::eFrameRateNone, Cookie()).getEdit();
   Zb::Ptr<BinData> items(new BinData(Cookie()));
   // The order of adding is the order of the tiles: the playing edit is tile 0, the second edit
   // tile 1.
   items->addItem(edit_->getCookie(), 0);
   items->addItem(second->getCookie(), 0);
   const XY<int> tile = ImageSizeUtils::calcTileSize(2, true, !ImageSizeUtils::compactTiles());
   const XY<int> size = TilesView::calcSizeFor(items, true, 2);
   ThumbStrip::InitArgs args(items, 1, tile, true, 1280, size.y);
   args.current = edit_->getCookie();
   std::unique_ptr<ThumbStrip> strip(new ThumbStrip(args));
   ASSERT_EQ(strip->getTiles().size(), 2u);
   TileView* playing = strip->getTiles()[0];
   TileView* other = strip->getTiles()[1];
   // The tile shares the play machine's view instead of making its own. That is why a release on
   // it moves no focus.
   EXPECT_EQ(playing->getVob(), view_.get()) << "the play machine's own view";

   const struct
   {
      const char* name;
      TileView* tile;
      uint32_t type;
      bool taken;
      bool focusMoves;
   } cases[] = {
      {"a left press", other, eMouseLeftPress, true, false},
      {"a right release", other, eMouseRightRelease, false, false},
      {"a left release on the play machine's tile", playing, eMouseLeftRelease, true, false},
      {"a left release on another tile", other, eMouseLeftRelease, true, true},
   };
   for (const auto& c : cases) {
      // Put back for each row, since a release on another tile moves it.
      set_console_focus(view_.get());
      Journal::clear();
      Event event(c.type);
      // Being taken and having an effect are separate: a left press and a release on the playing
      // tile are both taken, yet change nothing.
      EXPECT_EQ(strip->onMouseEvent(c.tile, &event), c.taken) << c.name;
      EXPECT_EQ(get_console_focus(), c.focusMoves ? c.tile->getVob() : view_.get()) << c.name;
      const auto selected = calls("TilesView::selectItem");
      EXPECT_EQ(selected.size(), c.focusMoves ? 1u : 0u) << c.name;
      if (c.focusMoves && !selected.empty()) {
         // Only the row on the other tile moves the focus, so the item selected in the bin viewer
         // has to be the second edit.
         EXPECT_EQ(selected[0].args[0], std::string(second->getCookie().asString().c_str())) << c.name;
      }
   }

   // Through the tile, as the user's click reaches it.
   set_console_focus(view_.get());
   click(other);
   EXPECT_EQ(get_console_focus(), other->getVob());
   // The focus is on a view that belongs to one of the strip's tiles, so it is moved back before
   // the strip is destroyed.
   set_console_focus(view_.get());
   strip.reset();
   delete bins;
}

// Sticky clients are listed outside the panel and are handed each new focus view. The panel owns
// the two children, so it has to take them off that list before it deletes them.
TEST_F(PreviewOverlaysTest, TheControlPanelLetsGoOfItsStickyChildrenBeforeTheyGo)
{
   auto panel = std::make_unique<BaseControls>(BaseControls::InitArgs(1280, 44));
   auto* console = panel->createChild<FullscreenViewerConsole>(ViewerConsole::InitArgs(view_, 2));
   TimecodeRuler::InitArgs rulerArgs(view_, 1);
   rulerArgs.width = 600;
   auto* strip = panel->createChild<TimeStrip>(rulerArgs);
   // The panel is told which children are its console and its strip; creating them as children
   // alone does not say so.
   panel->setConsole(console);
   panel->setTimeStrip(strip);
   VobManager::addStickyClient(console, 2);
   VobManager::addStickyClient(strip, 2);

   const EditPtr next = EditManager::makeNewClip(1, 2, 4.0, Zb::eFrameRateNone, Cookie()).getEdit();
   Zb::Ptr<Vob> nextView(new Vob(next));
   // Moving the focus proves that both children really are listed before the panel goes. Otherwise
   // the last check would pass for no reason.
   set_console_focus(nextView.get());
   EXPECT_EQ(console->getVob(), nextView.get()) << "sticky: the console follows the play machine";
   EXPECT_EQ(strip->getVob(), nextView.get());

   panel.reset();
   set_console_focus(view_.get()); // would reach freed children if they were still listed
   EXPECT_FALSE(VobManager::isStickyClient(console, 2));
}

} // namespace
