/*
 * Checks the full-screen project browser through its public calls, through messages and key events
 * sent to it, and through the widgets it shows. BrowserTest clears the stored grid size and sort
 * method around a test and builds the browser only when browser() is first called, so what a test
 * prepares before that call is what the browser starts from. Projects that the browser opens reach
 * the Selections callback, whose cookies the tests compare. Opening on Return and switching spaces
 * are deferred, so tests of these run Glib::runPendingCalls() before they look at the outcome.
 * Page widgets are fetched again after a zoom, a sign-in or a new browser, since the page is built
 * anew then.
 */
#include "project/lobby/FullscreenProjectBrowser.h"

#include "LobbyFixture.h"
#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/media/ThumbnailRenderTaskQueue.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "platform/AppKit/WindowServer.h"
#include "project/lobby/ProjectTile.h"
#include "project/texts/LobbyTexts.h"
#include "project/views/ProjectThumbManager.h"

#include "support/Keys.h"
#include "support/Files.h"
#include "support/ManualRun.h"
#include "support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ZbTest::deleteAllWidgets;
using ZbTest::doubleClick;

// Collects the selections the browser hands its owner.
class Selections : public iCallbackBase<int, NotifyMsg>
{
public:
   // A message whose payload is not a ProjectSelection gives a null pointer here and leaves no
   // trace, so the number of cookies is the number of projects opened.
   int execute(const NotifyMsg& message) override
   {
      if (const Zb::Ptr<ProjectSelection> selection = message.getData<ProjectSelection>())
         cookies.push_back(selection->summary_.cookie_);
      return 0;
   }
   // In order of arrival, with duplicates kept: opening the same project twice gives two entries,
   // which lets a test tell a second opening from none.
   std::vector<Cookie> cookies;
};

// Shared set-up for the browser tests. The browser is not built in SetUp(), because its grid size,
// sort method, project space and root window are settled by the single tests first.
class BrowserTest : public ZbTest::LobbyFixture
{
protected:
   // The three preferences are removed here as well as in TearDown(), so a value stored by an
   // earlier run cannot change the default grid of 4 by 3 or the default order that tests count
   // on.
   void SetUp() override
   {
      LobbyFixture::SetUp();
      prefs().removePreference("Project Browser : Num across");
      prefs().removePreference("Project Browser : Num down");
      prefs().removePreference("Project Browser : Sort");
   }

   // The order matters: the browser goes first, while its root window still exists, and the canvas
   // lets go of the window before root_ drops it, because the canvas was given only a raw pointer.
   void TearDown() override
   {
      browser_.reset();
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      prefs().removePreference("Project Browser : Num across");
      prefs().removePreference("Project Browser : Num down");
      prefs().removePreference("Project Browser : Sort");
      GlobManager::clearRegistrations();
      LobbyFixture::TearDown();
   }

   // A root window on the simulated screens, without title bar, at (x, y) top-down.
   void openRoot(int width, int height, int x = 0, int y = 0)
   {
      // Call this before browser() when a test depends on the window's size. The ASSERT below
      // leaves only this helper, not the calling test, and the canvas is then not attached to the
      // window.
      root_ = OS()->windowMgr()->createRootWindow();
      iRootWindow::InitArgs args;
      args.size = XY<int>(width, height);
      args.position = XY<int>(x, y);
      args.maximised = false;
      args.titleBar = false;
      args.eventHandler = Zb::Ptr<iEventHandler>(new RootWindowEventHandler);
      ASSERT_TRUE(root_->realize(args));
      // root_ stays the owner; the canvas gets a plain pointer, which TearDown() takes back before
      // the window goes.
      glib_rootcanvas()->setWindow(root_.get());
   }

   // Creates a project in the current project space and returns the cookie read back from the
   // summary after creation, so a caller that passes none still learns which project it made. A
   // failure is recorded but does not stop the test.
   static Cookie make(const wchar_t* name, Cookie cookie = Cookie())
   {
      Zb::ProjectSummary summary(cookie);
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, {}));
      return summary.cookie_;
   }

   // Builds the browser on first use, and again on the first use after browser_.reset(), which is
   // how tests imitate a new start. References and widget pointers taken before a reset must not
   // be used after it.
   FullscreenProjectBrowser& browser()
   {
      if (!browser_)
         browser_.reset(new FullscreenProjectBrowser(FullscreenProjectBrowser::InitArgs(selections_)));
      return *browser_;
   }

   // Hands the key straight to the browser, whatever widget holds the keyboard; tests about focus
   // use Glob::dispatch instead. The expected 1 means that the key was taken, and it holds even
   // when nothing moves, as with cursor down on the last row.
   void key(uint32_t code)
   {
      Event event(eKeyPress);
      event.keyboard_.key = code;
      EXPECT_EQ(browser().handleEvent(event), 1);
   }

   // Members are destroyed in reverse order, so the browser declared last would go before the
   // callback and the window it uses even without the reset in TearDown().
   Zb::Ptr<iRootWindow> root_;
   Zb::Ptr<Selections> selections_{new Selections};
   std::unique_ptr<FullscreenProjectBrowser> browser_;
};

// A bare widget typed as the panel name it is registered under.
template <int kIndex>
Glob* namedPanel(GlobCreationInfo* info)
{
   // The name is picked by a template argument because the registration takes a plain function
   // address, which has no room for a captured name.
   static const char* const names[] = {"KeyBindingPanel", "UIAppearancePanel"};
   auto* glob = new Glob(*info);
   glob->setIdString(names[kIndex]);
   return glob;
}

constexpr uint32_t kUp = 134217800, kLeft = 134217803, kRight = 134217805, kDown = 134217808;

// The window is opened without a title bar before the browser is built, since the browser's own
// minimise button takes its width from that state.
TEST_F(BrowserTest, TitleButtonsMinimiseAndTheBrowserFollowsTheRootWindow)
{
   openRoot(1200, 800);
   browser();
   PootButton* minimise = browser().getMinimiseButton();
   SizeButton* size = browser().getSizeButton();
   ASSERT_NE(minimise, nullptr);
   ASSERT_NE(size, nullptr);
   EXPECT_EQ(minimise->width(), UifStd::getRowHeight()) << "no title bar: the browser's own minimise button";
   // The size button is shown only where the window manager reports the capability bit 8;
   // elsewhere it exists with width 0, so the pointer is valid in both cases.
   EXPECT_EQ(size->width(), (OS()->windowMgr()->getCaps() & 8) ? UifStd::getRowHeight() : 0);
   EXPECT_FALSE(root_->isMinimised());
   minimise->activate();
   EXPECT_TRUE(root_->isMinimised());

   // State 1 stands for a button held down by a click. The browser must take the message, as the
   // returned 1 shows, and let the button up again.
   size->setState(1);
   EXPECT_EQ(sendMsg(&browser(), size, SizeButton::flipSizeMsg), 1);
   EXPECT_EQ(size->getState(), 0) << "released again";
   EXPECT_EQ(browser().width(), 1200) << "the browser keeps its size";

   // The browser is first made smaller than the 1200 by 800 window, because otherwise the
   // notification would have nothing to change and the checks below would pass without it.
   browser().resize(600, 400);
   Glib::issueNotification(Glib::kRootWindowMovedNotification);
   EXPECT_EQ(browser().width(), 1200) << "the root window's move or resize brings the browser to its size";
   EXPECT_EQ(browser().height(), 800);
}

TEST_F(BrowserTest, TheSignInPageShowsANewerBuildWithItsDownloadLink)
{
   // Each row sets what the fake server answers and what the page should then show. The third row
   // has an update waiting behind an inactive checker, so its empty text can come only from the
   // checker's state.
   struct Case
   {
      const char* what;
      bool active;
      bool available;
      const char* shown;
   } cases[] = {
      {"an update", true, true, "A newer version, 2.1 (5000), is available. Download"},
      {"no update", true, false, ""},
      {"an inactive checker is not asked", false, true, ""},
   };
   FakeRemoteSpaceScript& script = withServer();
   // While this object lives, the queue's tasks run when the test calls runQueuedTasks(), which
   // puts the update check at a known point in the sequence.
   const ZbTest::ManualRun manual(UIBackgroundTasksQueue::instance());
   for (const Case& c : cases) {
      {
         // The script is changed under its own mutex, and the inner block releases it before the
         // browser is built and starts using the fake server.
         std::lock_guard<std::mutex> hold(script.lock);
         script.updateCheckerActive = c.active;
         script.updateAvailable = c.available;
         script.updateVersion = L"2.1";
         script.updateBuild = L"5000";
         script.updateURL = L"https://example.test/get";
         script.updateChecks = 0;
      }
      browser_.reset();
      sendMessageWithData(&browser(), browser().getSpaceTabs(), TabbedDialogue::changePageMsg,
                          Zb::Ptr<iObject>(new EventMsgData<TabbedDialogue::TabDetails>({0, L"alpha.test"})));
      // Three steps in a fixed order: the deferred tab switch brings up the sign-in page, the
      // queued task then asks for updates, and the last call delivers what it found to the page.
      // Looking earlier would find the message still empty.
      Glib::runPendingCalls();
      UIBackgroundTasksQueue::instance()->runQueuedTasks();
      Glib::runPendingCalls();
      ASSERT_NE(browser().getSignInMessage(), nullptr) << c.what;
      EXPECT_EQ(ZbTest::narrow(browser().getSignInMessage()->getShownText()), c.shown) << c.what;
      // The count was set to 0 for this row, so it shows whether the server was asked at all,
      // which the displayed text alone cannot tell.
      EXPECT_EQ(script.updateChecks > 0, c.active) << c.what;
      if (c.available && c.active) {
         // The shown text carries only the link's word, so the address is checked apart from it.
         // The size is asserted first because the next line reads element 0.
         ASSERT_EQ(browser().getSignInMessage()->getLinks().size(), 1u);
         EXPECT_EQ(ZbTest::narrow(browser().getSignInMessage()->getLinks()[0].target), "https://example.test/get");
      }
   }
}

} // namespace

TEST_F(BrowserTest, TheGridSizeComesFromThePreferencesWithinItsLowerLimits)
{
   // The row with -1 has to stay first: nothing removes the preferences between rows, so the
   // defaults 4 and 3 can be seen only before a later row stores values.
   const struct
   {
      int across, down; // -1: not set
      // The stored 2 by 1 is raised to 3 by 2, while 7 by 5 passes through unchanged.
      int wantAcross, wantDown;
   } cases[] = {{-1, -1, 4, 3}, {2, 1, 3, 2}, {7, 5, 7, 5}};
   for (const auto& c : cases) {
      if (c.across >= 0) {
         prefs().setPreference("Project Browser : Num across", c.across);
         prefs().setPreference("Project Browser : Num down", c.down);
      }
      EXPECT_EQ(FullscreenProjectBrowser::getNumThumbs(), XY<int>(c.wantAcross, c.wantDown)) << c.across;
   }
}

TEST_F(BrowserTest, TheGridHoldsWholeRowsAndAtLeastOnePage)
{
   // With the default grid of 4 across and 3 down a page has 12 tiles. 7 projects need two rows
   // but still get the 12 of a page; 13 need a fourth row, which is filled up to 16.
   const struct
   {
      int projects;
      size_t entries;
   } cases[] = {{0, 12}, {7, 12}, {12, 12}, {13, 16}};
   // Carried over from row to row, so each case creates only the projects it lacks: 0, then 7,
   // then 5, then 1.
   int made = 0;
   for (const auto& c : cases) {
      for (; made < c.projects; ++made)
         make((L"P" + std::to_wstring(made)).c_str());
      browser_.reset();
      deleteAllWidgets();
      browser().makeProjectsList();
      ASSERT_EQ(browser().getGridItems().size(), c.entries) << c.projects << " projects";
      EXPECT_EQ(browser().getGrid()->getNumItems(), c.entries);
      // The projects come first and the filler after them, so the entries from index c.projects on
      // must be blank. With 12 projects the loop has nothing to check.
      for (size_t i = size_t(c.projects); i < c.entries; ++i) {
         EXPECT_EQ(browser().getGridItems()[i].cookie_.kind(), 'I') << "blank after the projects";
         EXPECT_FALSE(browser().getGrid()->getItem(i)->isActive()) << "a blank tile is inactive";
      }
   }
}

TEST_F(BrowserTest, TheProjectListFileLinesUpItsNamesAndKeepsTheFirstOfEqualNames)
{
   // List order by cookie, so that the first "ab" made is the first in list order (never
   // used, the projects would tie in the default order).
   prefs().setPreference("Project Browser : Sort", int(ProjectList::eCookieOrder));
   const Cookie first = make(L"ab");
   const Cookie accented = make(L"\u00e9t\u00e9s");
   make(L"ab");
   browser();
   // The browser writes the list while it is being built, so the file can be read straight after
   // browser().
   const std::string file = ZbTest::readFile(space_ + "projects.txt");
   // The longest name has 4 characters, so "ab" gets two blanks before the " : " that follows a
   // name. Counted in UTF-8 bytes the accented name would be 6 long and the column would shift by
   // two. The second "ab" has no line.
   const std::string expected = "ab   : " + std::string(first.asString().c_str()) + "\n" +
                                "\xc3\xa9t\xc3\xa9s : " + std::string(accented.asString().c_str()) + "\n";
   EXPECT_EQ(file, expected) << "one line per name; blanks count characters, not bytes";

   // The old browser goes before the space is switched, so the next browser() call starts in the
   // empty folder and writes its list there.
   browser_.reset();
   const std::string empty = space_ + "empty/";
   std::filesystem::create_directories(empty);
   ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(empty));
   browser();
   EXPECT_EQ(ZbTest::readFile(empty + "projects.txt"), "") << "a space without projects";
}

TEST_F(BrowserTest, WithoutItsSpaceFolderTheProjectListIsWrittenNowhere)
{
   // Run from a folder of the test's own, so a list written by a bare or relative name would show there.
   const std::string runFolder = space_ + "run/";
   std::filesystem::create_directories(runFolder);
   // The working directory belongs to the whole process, so it is kept here and put back before
   // the checks; otherwise later tests would run from this folder.
   const std::filesystem::path before = std::filesystem::current_path();
   std::filesystem::current_path(runFolder);
   const std::string missing = space_ + "missing/";
   ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(missing));
   // Capturing has to begin before the browser is built, since the message is logged during
   // construction. GetCapturedStdout() also ends the capture.
   testing::internal::CaptureStdout();
   browser();
   const std::string log = testing::internal::GetCapturedStdout();
   std::filesystem::current_path(before);
   EXPECT_NE(log.find("Project list not written"), std::string::npos) << "the log says why";
   EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing space folder is not made";
   EXPECT_FALSE(std::filesystem::exists(runFolder + "projects.txt")) << "nothing beside the running program";
}

TEST_F(BrowserTest, TheSuggestedProjectIsTheLastUsedOneWhenUsableElseTheFirstUsable)
{
   const Cookie a = make(L"A");
   const Cookie b = make(L"B");
   browser().storeSuggestedProject(b);
   browser().getProjectSpaces();
   // The position is looked up by cookie because the two projects may sort either way; a fixed
   // index would make the test depend on their order.
   const short bIndex = short(std::find_if(browser().getProjects().begin(), browser().getProjects().end(),
                                           [&](const auto& p) { return p.cookie_ == b; }) -
                              browser().getProjects().begin());
   EXPECT_EQ(browser().getSuggestedProjectIndex(), bIndex);
   // This cookie belongs to neither project, so the stored suggestion cannot be found and the
   // index falls back to 0.
   browser().storeSuggestedProject(newCookie('U', 0));
   EXPECT_EQ(browser().getSuggestedProjectIndex(), 0) << "a missing project: the first usable";
   (void)a;
}

TEST_F(BrowserTest, TheSafeAreaIsTheMainDisplaysPartOfTheWindowWhenWideEnough)
{
   // The main display at x 0, a second one right of it, both 1920 wide; a window 1800 wide.
   const struct
   {
      int windowLeft;
      int wantLeft;
      int wantWidth;
   } cases[] = {{0, 0, 1800},       // all on the main display
                {1019, 0, 901},     // the main display's part is 901 wide
                {1020, 0, 1800},    // both parts exactly 900: the whole face
                {1200, 720, 1080}}; // only the second display's part qualifies
   // Both displays start at y 0 and are 1080 high, so the 800 high window always fits in height
   // and only the horizontal split matters.
   const auto monitor = [](int left, bool primary) {
      iSystemInfo::MonitorInfo info;
      info.monitor = {left, 0, left + 1920, 1080};
      info.primary = primary;
      return info;
   };
   const Zb::Rectangle<int> face(0, 0, 1800, 800);
   for (const auto& c : cases) {
      // The main display is passed second, so the results also hold for a list that does not begin
      // with the primary monitor.
      const Zb::Rectangle<int> safe = FullscreenProjectBrowser::calcScreenSafeArea(
         face, {monitor(1920, false), monitor(0, true)}, Zb::Rectangle<int>(c.windowLeft, 0, c.windowLeft + 1800, 800));
      EXPECT_EQ(safe.x0, c.wantLeft) << c.windowLeft;
      EXPECT_EQ(safe.width(), c.wantWidth) << c.windowLeft;
      EXPECT_EQ(safe.height(), 800);
   }
   // With a single monitor the face comes back unchanged.
   EXPECT_EQ(FullscreenProjectBrowser::calcScreenSafeArea(face, {monitor(0, true)}, face), face) << "one monitor";
}

TEST_F(BrowserTest, CursorKeysMoveWithinTheProjectsAndNeverOntoBlankTiles)
{
   // Ten projects on a grid 4 across fill tiles 0 to 9 and leave 10 and 11 blank.
   for (int i = 0; i < 10; ++i)
      make((L"P" + std::to_wstring(i)).c_str());
   // Down from 7 would land on 11, a blank tile, so it stays; down from 5 reaches 9. Right from 9
   // would reach blank 10 and stays, while right from 3 goes on to 4 in the next row. Up from 2
   // and left from 0 have nowhere to go.
   const struct
   {
      int from;
      uint32_t key;
      int to;
   } cases[] = {{7, kDown, 7}, {5, kDown, 9}, {9, kRight, 9}, {2, kUp, 2}, {6, kUp, 2}, {0, kLeft, 0}, {3, kRight, 4}};
   for (const auto& c : cases) {
      browser().getGrid()->setSelectedItem(c.from);
      key(c.key);
      EXPECT_EQ(browser().getGrid()->getSelectedItem(), c.to) << "from " << c.from << " key " << c.key;
   }
   // A blank tile can still be selected from code, so the browser has to cope with a selection
   // beyond the last project.
   browser().getGrid()->setSelectedItem(11);
   key(kLeft);
   key(13);
   // Return opens a project only through a deferred call. Without running those calls the empty
   // list below would prove nothing.
   Glib::runPendingCalls();
   EXPECT_EQ(browser().getGrid()->getSelectedItem(), 11) << "a blank tile: nothing moves";
   EXPECT_TRUE(selections_->cookies.empty()) << "a blank tile opens nothing";

   // A key the browser has no use for gives 0 from intercept(), which leaves it to other widgets.
   Event other(eKeyPress);
   other.keyboard_.key = 'x';
   EXPECT_EQ(browser().intercept(other), 0);
}

// Both delete keys and the tile's menu must obey the same permission, and an allowed deletion must
// still ask before it touches the folder.
TEST_F(BrowserTest, DeleteKeysAskOnlyForAProjectThePermissionsManagerLetsGo)
{
   constexpr uint32_t kDelete = 134217811, kBackspace = 8;
   const Cookie cookie = make(L"Keep");
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   script.canDeleteProject = false;
   for (uint32_t code : {kDelete, kBackspace}) {
      browser().getGrid()->setSelectedItem(0);
      key(code);
      EXPECT_TRUE(warnings().empty()) << "key " << code;
   }
   auto* tile = dynamic_cast<ProjectTile*>(browser().getGrid()->getItem(0));
   // The menu is filled by the tile itself, so this checks the permission by a second route that
   // does not pass through the browser's key handling.
   ASSERT_NE(tile, nullptr);
   MenuData menu;
   tile->reviewMenu(menu);
   // Guards the loop: if the menu had no such entry, the check inside would never run and the test
   // would pass without testing anything.
   bool listed = false;
   for (unsigned short i = 0; i < menu.size(); ++i)
      if (std::string(menu.getItem(i).getId().c_str()) == "DestroyProjectMsg") {
         listed = true;
         EXPECT_FALSE(menu.getItem(i).isEnabled()) << "the tile menu refuses too";
      }
   EXPECT_TRUE(listed);

   // The right is granted before the blank tile is tried, so only the blankness of tile 3 can
   // explain why no question appears.
   script.canDeleteProject = true;
   browser().getGrid()->setSelectedItem(3);
   key(kDelete);
   EXPECT_TRUE(warnings().empty()) << "a blank tile deletes nothing";
   browser().getGrid()->setSelectedItem(0);
   key(kBackspace);
   EXPECT_EQ(warnings().size(), 1u) << "allowed: the deletion is confirmed first";
   // The question is left unanswered, so the project's folder must still be there.
   EXPECT_TRUE(std::filesystem::exists(ZbTest::narrow(getProjectDirectory(cookie, {}))));
}

TEST_F(BrowserTest, TheNewProjectButtonIsGreyedForAUserWithoutTheRightAndItsTooltipSaysWhy)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   // The browser is built anew for each value, so the button is judged in the state it gets from
   // the permission at construction.
   for (const bool allowed : {false, true}) {
      script.canCreateProjects = allowed;
      browser_.reset();
      Button* button = browser().getNewProjectButton();
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->isActive(), allowed);
      EXPECT_EQ(ZbTest::narrow(button->contextString(0, 0)),
                allowed ? "" : ZbTest::narrow(resourceStrW(LobbyTexts::kNoRightToMakeProjects)))
         << (allowed ? "allowed: no tooltip" : "greyed: the tooltip says why");
   }
}

// With 2 projects and 4 tiles across, n - a is 2 - 4 = -2. In unsigned arithmetic that would wrap
// to a huge limit, and cursor down from 0 would pass the test and land on blank tile 4.
TEST_F(BrowserTest, FewerProjectsThanTilesAcrossKeepCursorDownInPlace)
{
   make(L"One");
   make(L"Two");
   browser().getGrid()->setSelectedItem(0);
   key(kDown);
   EXPECT_EQ(browser().getGrid()->getSelectedItem(), 0) << "n - a is negative: compared signed";
}

TEST_F(BrowserTest, ReturnOpensAfterTheKeyEventAndDoubleClickOpensAtOnce)
{
   const Cookie cookie = make(L"Film");
   browser().getGrid()->setSelectedItem(0);
   // The check before the pending calls run and the one after them together show that Return only
   // queues the opening, so the key event is finished before the owner is called.
   key(13);
   EXPECT_TRUE(selections_->cookies.empty()) << "deferred";
   Glib::runPendingCalls();
   EXPECT_EQ(selections_->cookies, std::vector<Cookie>{cookie});
   EXPECT_EQ(browser().getSuggestedProject(), cookie) << "recorded as the last used";

   // No pending calls are run here, so the second cookie proves that a double click reaches the
   // owner within the click itself.
   doubleClick(browser().getGrid()->getItem(0));
   EXPECT_EQ(selections_->cookies.size(), 2u);
}

TEST_F(BrowserTest, AnOldKindProjectIsConfirmedFirstInALocalSpace)
{
   // The cookie is given explicitly because its kind 'P' is what makes the browser ask before it
   // opens the project.
   const Cookie old = make(L"Old", Cookie('P', 0x42));
   browser().getGrid()->setSelectedItem(0);
   doubleClick(browser().getGrid()->getItem(0));
   EXPECT_TRUE(selections_->cookies.empty());
   ASSERT_EQ(warnings().size(), 1u);
   // The second button declines. The project has been stored as the last used one even so, which
   // means that the record does not wait for the answer.
   warnings()[0]->getButtons()[1]->activate();
   EXPECT_TRUE(selections_->cookies.empty()) << "10038 opens nothing";
   EXPECT_EQ(browser().getSuggestedProject(), old) << "yet it is the last used";

   doubleClick(browser().getGrid()->getItem(0));
   ASSERT_FALSE(warnings().empty());
   // back() takes the newest question, whichever others may still be listed; its first button
   // accepts, and only then does the cookie arrive.
   warnings().back()->getButtons()[0]->activate();
   EXPECT_EQ(selections_->cookies, std::vector<Cookie>{old});
}

TEST_F(BrowserTest, TheSearchDropDownFindsWhatIsTypedInIt)
{
   for (const wchar_t* name : {L"Abacus", L"Other"})
      make(name);
   // The two projects may sort either way, so the index is found by name, and 1 - other is then
   // the remaining one.
   const int other = browser().getProjects()[0].name_ == LightweightString<wchar_t>(L"Other") ? 0 : 1;
   EXPECT_EQ(browser().getSearchBox(), nullptr) << "nothing dropped down yet";
   browser().getSearchButton()->press();
   TextBox* box = browser().getSearchBox();
   ASSERT_NE(box, nullptr);
   for (int again = 0; again < 2; ++again) {
      // The selection is moved off the expected tile in each round; otherwise the second search
      // would seem to succeed without doing anything.
      browser().getGrid()->setSelectedItem(1 - other);
      // The second round types only Return, so it searches for the "oTH" still in the box. The odd
      // capitals also show that case is ignored.
      box->type(again ? L"\r" : L"oTH\r");
      EXPECT_EQ(browser().getGrid()->getSelectedItem(), other) << "repeated searches are allowed: " << again;
   }
   browser().getSearchButton()->press();
   EXPECT_EQ(browser().getSearchBox(), nullptr) << "a second press takes the drop-down away";
}

TEST_F(BrowserTest, SearchWrapsFromTheTileAfterTheSelectionIgnoringCase)
{
   for (const wchar_t* name : {L"Abacus", L"Other", L"Slab", L"Zzz", L"CAB"})
      make(name);
   const std::vector<Zb::ProjectSummary>& projects = browser().getProjects();
   const auto indexOf = [&](const wchar_t* name) {
      for (size_t i = 0; i < projects.size(); ++i)
         if (projects[i].name_ == LightweightString<wchar_t>(name))
            return int(i);
      return -1;
   };
   // From each selection, the next name holding "ab" in wrap-around order.
   for (int from = -1; from < int(projects.size()); ++from) {
      browser().getGrid()->setSelectedItem(from);
      // The search text travels inside the message name itself, after the equals sign, and no
      // sender is needed.
      sendMsg(&browser(), nullptr, "StartSearch=aB");
      int want = -1;
      // An independent count of the expected hit. With 5 projects and from 4, k = 0 gives (4 + 1)
      // % 5 = 0, the wrap to the front, and k = 4 gives tile 4 again, so the selected tile is
      // tried last and stays selected when it is the sole match.
      for (size_t k = 0; k < projects.size() && want < 0; ++k) {
         const size_t i = (size_t(from + 1) + k) % projects.size();
         const std::wstring name(projects[i].name_.c_str());
         std::wstring lower;
         for (wchar_t c : name)
            lower += wchar_t(std::towlower(wint_t(c)));
         if (lower.find(L"ab") != std::wstring::npos)
            want = int(i);
      }
      EXPECT_EQ(browser().getGrid()->getSelectedItem(), want) << "from " << from;
   }
   ASSERT_GE(indexOf(L"Slab"), 0);
   // Cleared so that the count below covers only the failing search, which must report itself with
   // exactly one message.
   Journal::clear();
   browser().getGrid()->setSelectedItem(indexOf(L"Other"));
   browser().findProject(L"nothing");
   EXPECT_EQ(browser().getGrid()->getSelectedItem(), indexOf(L"Other")) << "no hit keeps the selection";
   EXPECT_EQ(Journal::count("makeMessage"), 1u);
}

TEST_F(BrowserTest, ZoomStepsBetweenThreeAndSixRowsOnTheRootWindow)
{
   openRoot(1920, 1080);
   make(L"Keep");
   browser().getGrid()->setSelectedItem(0);
   // The steps build on each other. -1 adds a row and +1 removes one; the repeated last entry in
   // each direction shows that the limits 6 and 3 hold. The key is still taken there, as the
   // returned 1 shows.
   const struct
   {
      int direction;
      XY<int> want; // across, down
   } steps[] = {{-1, {7, 4}}, {-1, {8, 5}}, {-1, {10, 6}}, {-1, {10, 6}}, {1, {8, 5}}, {1, {7, 4}}, {1, {4, 3}}, {1, {4, 3}}};
   for (const auto& step : steps) {
      EXPECT_EQ(browser().handleZoom(step.direction), 1);
      EXPECT_EQ(FullscreenProjectBrowser::getNumThumbs(), step.want) << step.direction;
      // The zoom builds a new grid, so it is fetched again here, and the selection has to have
      // been carried over from the old one.
      ASSERT_NE(browser().getGrid(), nullptr);
      EXPECT_EQ(browser().getGrid()->getNumAcross(), step.want.x);
      EXPECT_EQ(browser().getGrid()->getSelectedItem(), 0) << "the selection is kept";
   }
}

TEST_F(BrowserTest, TheWheelWithControlHeldOverTheGridZooms)
{
   openRoot(1920, 1080);
   make(L"Keep");
   browser();
   RootWindowEventHandler handler;
   // The rows are cumulative: the first two leave the grid at 4 by 3, and the next three take it
   // to 7 by 4, to 8 by 5 and back to 7 by 4.
   const struct
   {
      const char* name;
      NSEventModifierFlags held;
      int wheel;
      XY<int> want; // across, down
   } rows[] = {
      {"the wheel alone scrolls", 0, -1, {4, 3}},
      {"Shift with the wheel scrolls", NSEventModifierFlagShift, -1, {4, 3}},
      {"Control towards the user zooms out", NSEventModifierFlagControl, -1, {7, 4}},
      {"again", NSEventModifierFlagControl, -1, {8, 5}},
      {"Control away from the user zooms in", NSEventModifierFlagControl, 1, {7, 4}},
   };
   for (const auto& row : rows) {
      // Fetched in each round, because a zoom in the round before has replaced the grid.
      Glob* grid = browser().getGrid();
      ASSERT_NE(grid, nullptr) << row.name;
      // The held keys are set on the simulated window server and are not part of the wheel event
      // built below.
      WindowServer::setModifierFlags(row.held);
      MouseEvent wheel;
      wheel.type_ = MouseEvent::eWheel;
      wheel.wheelDelta_ = row.wheel;
      // Widget positions count y from the bottom and the mouse event from the top, so the grid's
      // centre is subtracted from the window height of 1080.
      wheel.position_ = XY<int>(grid->getX() + grid->width() / 2, 1080 - (grid->getY() + grid->height() / 2));
      handler.handleEvent(wheel);
      // The handler only queues toolkit events. They take effect when dispatched here, and each
      // one received has to be freed by the receiver.
      while (Event* event = event_receive()) {
         Glob::dispatch(*event);
         event_free(event);
      }
      EXPECT_EQ(FullscreenProjectBrowser::getNumThumbs(), row.want) << row.name;
   }
   // The flags outlive the browser, so a Control key left held would reach the tests that follow.
   WindowServer::setModifierFlags(0);
}

TEST_F(BrowserTest, AGridDeletedElsewhereIsForgottenAndTheNextPageIsBuiltWhole)
{
   openRoot(1920, 1080);
   make(L"Film");
   // Deletes the grid behind the browser's back. The lines below then use the paths that would
   // touch a stale pointer: a key, switching off and on, and a refresh.
   delete browser().getGrid();
   EXPECT_EQ(browser().getGrid(), nullptr) << "the browser holds no pointer to a deleted widget";
   // key() also expects the browser to take the event although there is no grid to move in.
   key(kDown);
   browser().setActive(false, 0);
   browser().setActive(true, 0);
   ASSERT_NE(browser().getSortButton(), nullptr);
   browser().getSortButton()->chooseItem(2);
   ASSERT_NE(browser().getGrid(), nullptr) << "the refresh after sorting builds the page again";
   // The page was incomplete when the refresh came, so a clean-up that gave up for lack of a grid
   // would leave the old button beside the new one and the count would be 2.
   int restoreButtons = 0;
   for (Glob* child : browser().children())
      restoreButtons += child->idstring() == LightweightString<char>("Restore") ? 1 : 0;
   EXPECT_EQ(restoreButtons, 1) << "the old page's buttons went before the new ones came";
}

TEST_F(BrowserTest, TheSortMenuOffersFiveMethodsAndChoosingOneResorts)
{
   // Method 2 has no display text, so method numbers and menu positions do not run in step.
   EXPECT_TRUE(FullscreenProjectBrowser::getDisplayString(ProjectList::eSortMethod(2)).getString().empty());
   DropDownMenuButton* sort = browser().getSortButton();
   ASSERT_NE(sort, nullptr);
   ASSERT_EQ(sort->getMenuData().size(), 5u);
   EXPECT_EQ(sort->getSelectedItemNameW(), FullscreenProjectBrowser::getDisplayString(ProjectList::eSortMethod(1)).getString());
   // Position 2 in the menu stands for method 4, which shows that the choice is translated and not
   // used as the method number itself.
   sort->chooseItem(2);
   EXPECT_EQ(int(browser().getSortMethod()), 4);
   // The message comes without a sender, and the browser acts on it only when its own sort button
   // sent it.
   sendMsg(&browser(), nullptr, DropDownMenuButton::dropDownMenuButtonMsg);
   EXPECT_EQ(int(browser().getSortMethod()), 4) << "another sender changes nothing";
}

// A left click (press and release) at an own point of the widget.
void clickAt(Glob* glob, XY<int> at)
{
   // Both events go directly to the widget, so no hit test is involved; the root position is still
   // filled in to match the local one.
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease)}) {
      Event event(type);
      event.mouse_.local = at;
      event.mouse_.root = XY<int>(glob->getX() + at.x, glob->getY() + at.y);
      glob->handleEvent(event);
   }
}

TEST_F(BrowserTest, AClickOnSortOpensItsMenuAndAClickOnAnEntrySortsByIt)
{
   openRoot(1920, 1080);
   DropDownMenuButton* sort = browser().getSortButton();
   ASSERT_NE(sort, nullptr);
   clickAt(sort, XY<int>(sort->width() / 2, sort->height() / 2));
   // Reached through the button that opened it. The cast gives null both for a closed menu and for
   // another kind of widget.
   auto* menu = dynamic_cast<Menu*>(sort->getOpenMenu());
   ASSERT_NE(menu, nullptr) << "a click opens the menu";
   ASSERT_EQ(menu->getShownEntries().size(), 5u);
   // Copied by value, because the menu does not survive the choice made by the next click.
   const Zb::Rectangle<int> third = menu->getShownEntries()[2].rect;
   clickAt(menu, XY<int>((third.x0 + third.x1) / 2, (third.y0 + third.y1) / 2));
   EXPECT_EQ(int(browser().getSortMethod()), 4) << "the third entry sorts by its method";
   // The sorting is done at once but the menu is taken away by a deferred call, so the button
   // still has to be checked after that call has run.
   Glib::runPendingCalls();
   EXPECT_EQ(sort->getOpenMenu(), nullptr) << "a choice closes the menu";

   // No entry is chosen this time; the menu must close because its button is clicked again.
   clickAt(sort, XY<int>(1, 1));
   ASSERT_NE(sort->getOpenMenu(), nullptr);
   clickAt(sort, XY<int>(1, 1));
   EXPECT_EQ(sort->getOpenMenu(), nullptr) << "a second click closes it";
}

TEST_F(BrowserTest, ALocalSpaceAloneShowsOneLocalTabWithoutTooltips)
{
   browser();
   // A lone local space still gets a tab, and its page has a grid and a restore button but no
   // status line, since there is no sign-in to report.
   TabbedDialogue* tabs = browser().getSpaceTabs();
   ASSERT_EQ(tabs->getTabs().size(), 1u);
   EXPECT_EQ(tabs->getCurrentTabIndex(), 0);
   EXPECT_TRUE(tabs->getTabs()[0]->contextString(0, 0).empty());
   EXPECT_NE(browser().getGrid(), nullptr);
   EXPECT_TRUE(browser().getRestoreButton()->isVisible());
   EXPECT_EQ(browser().getSpaceStatus(), nullptr);
}

TEST_F(BrowserTest, TheCurrentSpacesTabMatchesItsServerSpaceFolderWhole)
{
   withServer();
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Fake", serverSpace({L"beta.test"}, L"srv-10")));
   // "srv-1" is the beginning of "srv-10", so a folder match by prefix would choose the wrong tab
   // for one of them. The longer one is tried first, and each needs a new browser to pick its tab.
   for (const wchar_t* id : {L"srv-10", L"srv-1"}) {
      const LightweightString<wchar_t> folder = RepositorySyncer::getLocalProjectsLocation(L"Fake", id, L"bob");
      std::filesystem::create_directories(ZbTest::narrow(folder));
      ProjectSpacesManager::setCurrentProjectSpace(folder);
      browser_.reset();
      TabbedDialogue* tabs = browser().getSpaceTabs();
      ASSERT_EQ(tabs->getTabs().size(), 2u);
      // The tab index is turned back into a server space id, so the check does not depend on the
      // order of the tabs.
      EXPECT_EQ(browser().getServerSpaceTabs().at(tabs->getCurrentTabIndex()), LightweightString<wchar_t>(id));
   }
}

TEST_F(BrowserTest, ChangingTabsDropsThumbnailsNotYetMade)
{
   make(L"Pictureless");
   browser();
   ThumbnailRenderTaskQueue* queue = ThumbnailRenderTaskQueue::instance();
   // Holds the queue so that the requested thumbnail stays waiting; otherwise it might be made
   // before the tab changes.
   const ZbTest::ManualRun manual(queue);
   // Emptied first, so that the request below cannot be met from a picture already held and has to
   // enter the queue.
   ProjectThumbManager::instance().clear();
   ProjectThumbManager::instance().requestThumb(Cookie('U', 0x77), XY<int>(32, 18), {});
   EXPECT_FALSE(queue->empty());
   sendMessageWithData(&browser(), browser().getSpaceTabs(), TabbedDialogue::changePageMsg,
                       Zb::Ptr<iObject>(new EventMsgData<TabbedDialogue::TabDetails>({0, L""})));
   EXPECT_TRUE(queue->empty());
   EXPECT_FALSE(ProjectThumbManager::instance().isThumbCached(Cookie('U', 0x77))) << "never made";
}

TEST_F(BrowserTest, AServerSpaceTabShowsTheSignInPageThenTheGridWithASignOutLink)
{
   withServer();
   // The first half fills in the sign-in page and the second half follows the switch to the grid
   // and back. Pointers into the sign-in page are good only up to the Return typed in the password
   // field.
   browser();
   TabbedDialogue* tabs = browser().getSpaceTabs();
   ASSERT_EQ(tabs->getTabs().size(), 1u) << "repositories without \"lp\": no local tab";
   EXPECT_EQ(browser().getServerSpaceTabs().at(0), LightweightString<wchar_t>(L"srv-1"));

   // Choosing the tab switches to the server space's guest folder: the sign-in page.
   sendMessageWithData(&browser(), tabs, TabbedDialogue::changePageMsg,
                       Zb::Ptr<iObject>(new EventMsgData<TabbedDialogue::TabDetails>({0, L"alpha.test"})));
   Glib::runPendingCalls();
   ASSERT_NE(browser().getSignInButton(), nullptr);
   EXPECT_EQ(browser().getGrid(), nullptr);
   // The button follows the two fields: a name alone leaves it inactive, and a name with a
   // password makes it active.
   EXPECT_FALSE(browser().getSignInButton()->isActive()) << "no stored password";

   SignInWidget* fields = browser().getSignInWidget();
   fields->getUserNameBox()->type(L"ann");
   EXPECT_FALSE(browser().getSignInButton()->isActive()) << "a user name alone";
   fields->getPasswordBox()->type(L"pw");
   EXPECT_TRUE(browser().getSignInButton()->isActive());
   EXPECT_TRUE(fields->getPasswordBox()->concealsText());
   // The check box turns keeping the server's password on and off.
   iRemoteProjectSpace* space = ProjectSpacesManager::getResourceForRemoteProjectSpace(LightweightString<wchar_t>());
   // The starting value is read and not assumed. Two clicks must turn it over and back, which also
   // leaves the setting as it was found.
   const bool kept = browser().shouldPersistPasswords(space, L"srv-1");
   ZbTest::click(browser().getKeepPasswordCheckbox());
   EXPECT_NE(browser().shouldPersistPasswords(space, L"srv-1"), kept);
   ZbTest::click(browser().getKeepPasswordCheckbox());
   EXPECT_EQ(browser().shouldPersistPasswords(space, L"srv-1"), kept);
   // Tab goes round the fields, the button and the check box; Shift-Tab goes back.
   const std::vector<Glob*> order = {fields->getUserNameBox(), fields->getPasswordBox(), browser().getSignInButton(),
                                     browser().getKeepPasswordCheckbox()};
   fields->getUserNameBox()->claimKbdFocus();
   // Starts at 1 because the first field already has the focus. At i = 4 the remainder is 0, so
   // the last Tab must come round to the user name again.
   for (size_t i = 1; i <= order.size(); ++i)
      EXPECT_EQ(ZbTest::pressTab(false), order[i % order.size()]) << i;
   // The focus is on the first stop after the full round, so going back has to wrap to the last
   // one.
   EXPECT_EQ(ZbTest::pressTab(true), order.back());
   EXPECT_EQ(ZbTest::narrow(fields->getPasswordBox()->getString()), "pw") << "Tab is typed into no field";

   // Return in the password field signs in like the button. The switch is deferred, so the pending
   // calls run before the space and the page are checked.
   fields->getPasswordBox()->type(L"\r");
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"ann"));
   ASSERT_NE(browser().getGrid(), nullptr) << "signed in: the grid page";
   EXPECT_EQ(browser().getSignInButton(), nullptr);
   EXPECT_FALSE(browser().getRestoreButton()->isVisible()) << "no restore in a remote space";
   ASSERT_NE(browser().getSpaceStatus(), nullptr);
   // The status text is markup, and the sign-out link is recognised by its target.
   const std::string status = ZbTest::narrow(browser().getSpaceStatus()->getString());
   EXPECT_NE(status.find("href=\"SignOut\""), std::string::npos) << status;

   ZbTest::click(browser().getSpaceStatus());
   Glib::runPendingCalls();
   EXPECT_NE(browser().getSignInButton(), nullptr) << "signed out: the sign-in page returns";
}

// Signed in by Return in the password field, which goes with the sign-in page: the keys go
// to the grid that takes its place, so a tile chosen there is deleted by Delete.
TEST_F(BrowserTest, OnceSignedInTheKeysReachTheGrid)
{
   openRoot(1920, 1080);
   withServer();
   sendMessageWithData(&browser(), browser().getSpaceTabs(), TabbedDialogue::changePageMsg,
                       Zb::Ptr<iObject>(new EventMsgData<TabbedDialogue::TabDetails>({0, L"alpha.test"})));
   Glib::runPendingCalls();
   SignInWidget* fields = browser().getSignInWidget();
   ASSERT_NE(fields, nullptr);
   fields->getUserNameBox()->type(L"ann");
   // Return is to be pressed with the focus in a field that disappears with its page, the case in
   // which the keyboard could be left with no widget.
   fields->getPasswordBox()->claimKbdFocus();
   fields->getPasswordBox()->type(L"pw\r");
   Glib::runPendingCalls();
   ASSERT_NE(browser().getGrid(), nullptr) << "signed in: the grid page";
   // Compared with the new grid itself, since keys sent by Glob::dispatch below go to whatever
   // widget holds the focus.
   EXPECT_EQ(get_kbd_focus(), browser().getGrid());

   // Made after signing in, so it lands in the signed-in user's space; the event then makes the
   // browser read its projects again.
   make(L"Server cut");
   ProjectSpacesManager::issueEvent(ProjectSpacesManager::eCurrentSpaceChanged);
   Glib::runPendingCalls();
   ASSERT_EQ(browser().getProjects().size(), 1u);
   browser().getGrid()->setSelectedItem(0);
   // As the root window sends a key: to the widget holding the keyboard.
   Event del(eKeyPress);
   del.keyboard_.key = 134217811;
   Glob::dispatch(del);
   ASSERT_EQ(warnings().size(), 1u) << "Delete asks";
   EXPECT_NE(ZbTest::narrow(warnings()[0]->getText().getString()).find("Server cut"), std::string::npos);
}

// The status line is markup, so a user name such as "a<b>" would act as a tag if it were inserted
// as it stands.
TEST_F(BrowserTest, AnOfflineSignInIsNamedInTheStatusLineAndNamesAreEscaped)
{
   FakeRemoteSpaceScript& script = withServer();
   browser().switchToRepositoryProjects(L"srv-1", Credentials(L"a<b>", L"pw"));
   // The switch has been requested but not yet carried out, so the server is already unreachable
   // when the pending call runs.
   script.connected = false;
   Glib::runPendingCalls();
   ASSERT_NE(browser().getSpaceStatus(), nullptr);
   const std::string status = ZbTest::narrow(browser().getSpaceStatus()->getString());
   EXPECT_EQ(status.find("<b>"), std::string::npos) << "the name is text: " << status;
}

TEST_F(BrowserTest, TheMenuPanelsOpenOneAtATimeAndASecondRequestClosesOne)
{
   // Both names are registered so that createPanel() can build them; TearDown() clears the
   // registrations again.
   GlobManager::registerUiComponentType("KeyBindingPanel", &namedPanel<0>, true);
   GlobManager::registerUiComponentType("UIAppearancePanel", &namedPanel<1>, true);
   browser().createPanel("KeyBindingPanel");
   ASSERT_NE(browser().getPanel(), nullptr);
   browser().createPanel("UIAppearancePanel");
   ASSERT_NE(browser().getPanel(), nullptr);
   EXPECT_EQ(browser().getPanel()->idstring(), LightweightString<char>("UIAppearancePanel")) << "replaced";
   // The same name as the open panel takes it away, whereas the different name above replaced it.
   browser().createPanel("UIAppearancePanel");
   EXPECT_EQ(browser().getPanel(), nullptr) << "the second request closes it";
}

TEST_F(BrowserTest, ATilesRoomChoiceReachesTheOwnerThroughTheGrid)
{
   const Cookie cookie = make(L"Film");
   // The selection names a room besides the project, and it is sent to the grid and not to the
   // browser, so it has to be passed on to arrive at the owner.
   Zb::Ptr<ProjectSelection> selection(new ProjectSelection(browser().getProjects()[0], L"/rooms/One.Room"));
   sendMessageWithData(browser().getGrid(), browser().getGrid()->getItem(0), "LoadRoomMsg", selection);
   EXPECT_EQ(selections_->cookies, std::vector<Cookie>{cookie});
   // This payload is a ProjectSummary and not a ProjectSelection, so the count must stay at 1.
   sendMessageWithData(browser().getGrid(), nullptr, "LoadRoomMsg", Zb::Ptr<iObject>(new Zb::ProjectSummary));
   EXPECT_EQ(selections_->cookies.size(), 1u) << "another payload is ignored";
}

TEST_F(BrowserTest, TheRestoreButtonOpensOneArchiveBrowser)
{
   Button* restore = nullptr;
   for (Glob* child : browser().children())
      if (child->idstring() == LightweightString<char>("Restore"))
         restore = dynamic_cast<Button*>(child);
   ASSERT_NE(restore, nullptr);
   restore->activate();
   // Kept to compare addresses: the second press must lead to the same widget and not to a
   // replacement.
   Glob* const opened = browser().getArchiveBrowser();
   ASSERT_NE(opened, nullptr);
   restore->activate();
   EXPECT_EQ(browser().getArchiveBrowser(), opened) << "an open archive browser stays the one";
}

TEST_F(BrowserTest, ReturnOnTheDeletedNoticeClosesItAndOpensNoProject)
{
   constexpr uint32_t kDelete = 134217811;
   make(L"Gone");
   make(L"Stays");
   // The lobby's grid holds the keyboard, as on the screen.
   browser().getGrid()->claimKbdFocus();
   browser().getGrid()->setSelectedItem(0);
   // Sends the key by way of the focus and then runs deferred calls, so that an opening queued by
   // the grid would show in the checks that follow.
   const auto press = [](uint32_t code) {
      Event event(eKeyPress);
      event.keyboard_.key = code;
      Glob::dispatch(event);
      Glib::runPendingCalls();
   };
   press(kDelete);
   ASSERT_EQ(warnings().size(), 1u) << "the deletion is confirmed first";
   // The first button confirms. The question closes and the notice takes its place, which is why
   // the count is 1 again below.
   warnings().front()->getButtons().front()->activate();
   Glib::runPendingCalls();
   ASSERT_EQ(warnings().size(), 1u) << "the notice that the project was deleted";
   EXPECT_NE(ZbTest::narrow(warnings().front()->getText().getString()).find("has been deleted"), std::string::npos);
   // The notice must take this key. If it reached the grid, the press helper would already have
   // run the deferred opening.
   press(13);
   EXPECT_TRUE(warnings().empty()) << "Return closes the notice";
   EXPECT_TRUE(selections_->cookies.empty()) << "and opens no project behind it";
   // With the notice gone the focus is back on the grid, so the same key now opens the project
   // that is left.
   press(13);
   EXPECT_EQ(selections_->cookies.size(), 1u) << "the next Return is the grid's again";
}

TEST_F(BrowserTest, EscapeTakesTheSearchDropDownAwayAndTheSearchButtonShowsItsMark)
{
   make(L"Abacus");
   DropDownSearchPanelButton* search = browser().getSearchButton();
   ASSERT_NE(search, nullptr);
   Zb::Ptr<ZbTest::RecordingRenderer> face(new ZbTest::RecordingRenderer);
   // The picture is judged by what the button draws: the recorder keeps the lines, and a bare face
   // would give fewer than 4.
   search->paint(face, search->height());
   EXPECT_GE(face->lines.size(), 4u) << "a magnifying glass on its face, not a blank square";

   search->press();
   TextBox* box = browser().getSearchBox();
   ASSERT_NE(box, nullptr);
   // The field takes the keyboard as it drops down, which is why the typed text and the Escape
   // dispatched below reach it without a click.
   EXPECT_TRUE(box->hasKbdFocus());
   box->type(L"Aba");
   Event escape(eKeyPress);
   escape.keyboard_.key = 27;
   EXPECT_EQ(Glob::dispatch(escape), 1);
   // The field is removed by a deferred call and not while its own key event is still being
   // handled.
   Glib::runPendingCalls();
   EXPECT_EQ(browser().getSearchBox(), nullptr) << "Escape takes the drop-down away";
   EXPECT_EQ(search->getState(), 0) << "and the button is up again";
   EXPECT_TRUE(selections_->cookies.empty());
}

TEST_F(BrowserTest, APressOutsideTheSearchDropDownTakesItAway)
{
   make(L"Abacus");
   DropDownSearchPanelButton* search = browser().getSearchButton();
   ASSERT_NE(search, nullptr);
   // Only the root position is filled in, at the widget's centre; dispatching from there also lets
   // the drop-down notice a press that is not meant for it.
   auto pressAt = [](Glob* glob) {
      Event event(eMouseLeftPress);
      event.mouse_.root = XY<int>(glob->getX() + glob->width() / 2, glob->getY() + glob->height() / 2);
      return Glob::dispatch(event);
   };
   search->press();
   ASSERT_NE(browser().getSearchBox(), nullptr);
   // The press inside comes first, because the field has to survive it for the press outside to
   // have something to take away.
   pressAt(browser().getSearchBox());
   Glib::runPendingCalls();
   EXPECT_NE(browser().getSearchBox(), nullptr) << "a press in the search field keeps it";
   pressAt(browser().getNewProjectButton());
   Glib::runPendingCalls();
   EXPECT_EQ(browser().getSearchBox(), nullptr) << "a press elsewhere takes the field away";
   EXPECT_EQ(search->getState(), 0) << "and the button is up again";
}

// A rename typed on a tile, as a person does it: the title opened on the selected tile, the
// new name typed and Return pressed where the keyboard focus is.
void renameOnTile(ProjectTile* tile, const wchar_t* name)
{
   // An ASSERT in this helper ends only the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
   // to stop as well. setString() replaces the old title as a whole, and Return reaches the editor
   // through the focus.
   TextBox* box = tile->beginRename();
   ASSERT_NE(box, nullptr);
   box->setString(UIString(name));
   Event enter(eKeyPress);
   enter.keyboard_.key = 13;
   Glob::dispatch(enter);
   Glib::runPendingCalls();
   ASSERT_EQ(tile->getTitleEditor(), nullptr);
}

TEST_F(BrowserTest, AfterARenameOnATileTheKeysStillReachTheGridAndEveryListHasTheNewName)
{
   openRoot(1920, 1080);
   make(L"Before");
   make(L"Other");
   // Made within one tick of the clock or not, the two may sort either way.
   const std::vector<Zb::ProjectSummary> shown = browser().getGridItems();
   ASSERT_GE(shown.size(), 2u);
   // Position of the project to rename, 0 or 1; the other project is then at 1 - at, and the arrow
   // keys below are chosen to match.
   const int at = ZbTest::narrow(shown[1].name_) == "Before" ? 1 : 0;
   browser().getGrid()->setSelectedItem(at);
   browser().getGrid()->claimKbdFocus();
   auto* tile = dynamic_cast<ProjectTile*>(browser().getGrid()->getItem(at));
   ASSERT_NE(tile, nullptr);
   ASSERT_EQ(ZbTest::narrow(tile->getSummary().name_), "Before");
   const Cookie renamed = tile->getSummary().cookie_;
   ASSERT_NO_FATAL_FAILURE(renameOnTile(tile, L"After"));
   EXPECT_EQ(get_kbd_focus(), browser().getGrid()) << "the keyboard goes back to the grid";

   // The keys as the root window sends them: to the widget holding the keyboard.
   const auto press = [](uint32_t code) {
      Event event(eKeyPress);
      event.keyboard_.key = code;
      Glob::dispatch(event);
   };
   // From tile 0 the neighbour lies to the right, from tile 1 to the left. The selection goes
   // there and back, so the keys that follow act on the renamed project again.
   press(at == 0 ? kRight : kLeft);
   EXPECT_EQ(browser().getGrid()->getSelectedItem(), 1 - at) << "the arrow keys move the selection";
   press(at == 0 ? kLeft : kRight);
   ASSERT_EQ(browser().getGrid()->getSelectedItem(), at);
   press(134217811);
   ASSERT_EQ(warnings().size(), 1u) << "Delete asks";
   EXPECT_NE(ZbTest::narrow(warnings()[0]->getText().getString()).find("After"), std::string::npos)
      << "about the new name: " << ZbTest::narrow(warnings()[0]->getText().getString());
   // The question is taken away unanswered, so the project stays, the next key goes to the grid,
   // and the later count starts from none.
   delete warnings()[0];
   press(13);
   Glib::runPendingCalls();
   EXPECT_EQ(selections_->cookies, std::vector<Cookie>{renamed}) << "Return opens it";

   // Looks the project up by its cookie, since its name is what changes; a project that has
   // vanished gives a text that cannot be taken for a name.
   const auto named = [&](const std::vector<Zb::ProjectSummary>& list) {
      for (const Zb::ProjectSummary& project : list)
         if (project.cookie_ == renamed)
            return ZbTest::narrow(project.name_);
      return std::string("(missing)");
   };
   EXPECT_EQ(named(browser().getProjects()), "After");
   EXPECT_EQ(named(browser().getGridItems()), "After");
   // The blank after the name belongs to the file's layout, so this finds the name as a whole
   // entry. The old name must be gone, which shows that the file was written again after the
   // rename.
   EXPECT_NE(ZbTest::readFile(space_ + "projects.txt").find("After "), std::string::npos)
      << ZbTest::readFile(space_ + "projects.txt");
   EXPECT_EQ(ZbTest::readFile(space_ + "projects.txt").find("Before"), std::string::npos);

   // Rebuilt by a zoom: the tile shows the new name, and the grid keeps the keyboard.
   // (The new tile may take the old one's memory: told apart by its size, not its address.)
   const int widthBefore = tile->width();
   EXPECT_EQ(browser().handleZoom(-1), 1);
   auto* rebuilt = dynamic_cast<ProjectTile*>(browser().getGrid()->getItem(browser().getGrid()->getSelectedItem()));
   ASSERT_NE(rebuilt, nullptr);
   ASSERT_EQ(rebuilt->getSummary().cookie_, renamed) << "the selection stays on the renamed project";
   EXPECT_NE(rebuilt->width(), widthBefore);
   EXPECT_EQ(ZbTest::narrow(rebuilt->getSummary().name_), "After");
   // Dispatched without claiming the focus again, so the question appears only if the rebuilt grid
   // took over the keyboard.
   press(134217811);
   ASSERT_EQ(warnings().size(), 1u);
   EXPECT_NE(ZbTest::narrow(warnings()[0]->getText().getString()).find("After"), std::string::npos);
   delete warnings()[0];

   // The next start reads the project from its folder.
   browser_.reset();
   deleteAllWidgets();
   EXPECT_EQ(named(browser().getProjects()), "After");
   EXPECT_NE(ZbTest::readFile(space_ + "projects.txt").find("After "), std::string::npos);
}

TEST_F(BrowserTest, ARightClickSelectsItsTileAloneAndDeleteThenAsksAboutThatProject)
{
   openRoot(1920, 1080);
   make(L"First");
   make(L"Second");
   // The selection starts on the other tile, so that Delete would ask about the wrong project if
   // the right click did not move it.
   browser().getGrid()->setSelectedItem(0);
   auto* other = dynamic_cast<ProjectTile*>(browser().getGrid()->getItem(1));
   ASSERT_NE(other, nullptr);
   const std::string name = ZbTest::narrow(other->getSummary().name_);
   Event right(eMouseRightPress);
   right.mouse_.local = XY<int>(other->width() / 2, other->height() / 2);
   right.mouse_.root = XY<int>(other->getX() + right.mouse_.local.x, other->getY() + right.mouse_.local.y);
   other->handleEvent(right);
   auto* menu = dynamic_cast<Menu*>(other->getOpenMenu());
   ASSERT_NE(menu, nullptr);
   EXPECT_GE(menu->width(), menu->calcNaturalWidth()) << "every entry's text shows whole";
   EXPECT_EQ(browser().getGrid()->getSelectedItem(), 1) << "the grid's selection follows the menu's tile";
   // The grid's index and the tiles' own states are kept apart, so both are checked: the old tile
   // must be released as well as the new one marked.
   EXPECT_FALSE(browser().getGrid()->getItem(0)->getState()) << "one tile looks selected";
   EXPECT_TRUE(other->getState());
   // The menu is closed without a choice, which must leave the selection on its tile.
   delete menu;
   key(134217811);
   ASSERT_EQ(warnings().size(), 1u);
   EXPECT_NE(ZbTest::narrow(warnings()[0]->getText().getString()).find(name), std::string::npos)
      << "Delete asks about " << name << ": " << ZbTest::narrow(warnings()[0]->getText().getString());
}

TEST_F(BrowserTest, TheSignInPageTakesWhatIsTypedBeforeAnyClickIntoItsNameField)
{
   withServer();
   browser();
   sendMessageWithData(&browser(), browser().getSpaceTabs(), TabbedDialogue::changePageMsg,
                       Zb::Ptr<iObject>(new EventMsgData<TabbedDialogue::TabDetails>({0, L"alpha.test"})));
   Glib::runPendingCalls();
   SignInWidget* fields = browser().getSignInWidget();
   ASSERT_NE(fields, nullptr);
   // The page gives the focus by itself once the deferred switch has built it; the test neither
   // clicks nor claims it.
   EXPECT_TRUE(fields->getUserNameBox()->hasKbdFocus()) << "the first empty field";
   // The letters are sent as separate key presses and not typed into the box directly, so they
   // arrive only if the focus really is there.
   for (const char letter : std::string("ann"))
      ZbTest::pressKey(uint32_t(letter));
   EXPECT_EQ(ZbTest::narrow(fields->getUserNameBox()->getString()), "ann");
   EXPECT_EQ(ZbTest::pressTab(false), fields->getPasswordBox()) << "and on by Tab";
}
