// The view of a project in the floating arrangement: its room life, its title widgets and
// the commands of the arrangement.
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/FileCard.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "platform/AppKit/NSWorkspace.h"
#include "project/rooms/FloatingLayoutProjectView.h"
#include "project/rooms/Room.h"
#include "project/rooms/RoomChooserButton.h"
#include "project/rooms/RoomLabel.h"
#include "project/rooms/WindowFurniture.h"

#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/JournalMatchers.h"
#include "support/KeptPreferences.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a project of its own on disk, made current, with an empty rooms folder and the
// floating view's commands registered. The helpers write rooms into that folder, run commands by
// name and look up what they opened.
class FloatingViewTest : public ZbTest::ToolkitFixture
{
protected:
   // The order matters: the project is created in the space set just before, and the rooms folder
   // can be asked for only once the new project's cookie is known. A failed ASSERT here ends the
   // set-up and the test body is skipped, but TearDown still runs.
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      // The test's own name is part of the path, so no two tests of this fixture share rooms or
      // projects.
      const std::string space = ZbTest::homeFile("floating/" + name) + "/";
      // Leftovers of an earlier run would show up as extra rooms in the list, which the room
      // switching tests count on knowing exactly.
      std::filesystem::remove_all(space);
      std::filesystem::create_directories(space);
      ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space));
      Zb::ProjectSummary summary;
      summary.name_ = L"Rooms";
      ASSERT_TRUE(EditManager::createProject(summary, {}));
      ASSERT_EQ(EditManager::setCurrentProject(summary.cookie_, 0), 0);
      project_ = summary.cookie_;
      rooms_ = ZbTest::narrow(getRoomsDir(project_));
      std::filesystem::create_directories(rooms_);
      prefs().setPreference("UI : Window Arrangement", 0);
      // No room is entered at the start, so a path found later was put there by the test or by the
      // code it ran.
      ProjectSpacesManager::setRoomFileName({});
      // The floating view's records, whichever arrangement registered its names first.
      ProjectViewBase::clearRegistrations();
      FloatingLayoutProjectView::registerKeybindableCommands();
   }
   void TearDown() override
   {
      Vob::setRecordMachine({});
      Vob::setSourceMachine({});
      Vob::setSourceMachine({});
      set_console_focus(nullptr);
      ProjectSpacesManager::setRoomFileName({});
      ToolkitFixture::TearDown();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }

   // A room of that name saved in the project's rooms folder; its path.
   std::string writeRoom(const std::string& file, const std::string& name) const
   {
      const std::string path = rooms_ + file;
      // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
      // returns a value. The path is returned even when saving failed.
      EXPECT_TRUE(Room({}, ZbTest::wide(name)).save(ZbTest::wide(path))) << path;
      return path;
   }

   // Runs a command with an empty context, so it acts on whatever the focus and the machines are
   // at that moment. A command that isn't registered fails the test but only leaves this helper;
   // the caller's next lines still run.
   static void run(const char* command)
   {
      ASSERT_TRUE(CommandMap::instance()->callCommand(command, Cmd::Context()))
         << command << " is registered";
      // Work that the command put off is done here, so callers can check the result straight away.
      Glib::runPendingCalls();
   }

   static std::string currentRoom() { return ZbTest::narrow(ProjectSpacesManager::getRoomFileName()); }

   // A view of a new sequence of the given length (seconds; 0 makes it empty).
   static Zb::Ptr<Vob> viewOfSequence(double length)
   {
      const EditModifier edit = createEmptyEdit(Cookie(), L"Cut", 1, 2, length, Zb::FrameRate(25));
      EXPECT_TRUE(edit);
      return Zb::Ptr<Vob>(new Vob(edit.getEdit()));
   }

   // Looks at top-level widgets only; one nested in another widget is not found. The pointers are
   // borrowed, so after a command that may delete widgets the list has to be fetched again.
   template <class T>
   static std::vector<T*> shown()
   {
      std::vector<T*> found;
      for (Glob* glob : ZbTest::topLevelWidgets())
         if (auto* t = dynamic_cast<T*>(glob))
            found.push_back(t);
      return found;
   }

   Cookie project_;
   // Ends in a separator, because file names are appended to it as they are.
   std::string rooms_;

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace

TEST_F(FloatingViewTest, TheViewEntersTheSelectedRoomShowsItsTitleAndLeavesEverythingWhenItGoes)
{
   // The file name and the room's name differ on purpose: the path is compared with the current
   // room, the name with the text in the room chooser.
   const std::string room = writeRoom("a.Room", "Edit suite");
   auto selection = Zb::Ptr<ProjectSelection>(new ProjectSelection(EditManager::getProjectSummary(project_, {}), ZbTest::wide(room)));
   // Held by pointer so that the test can destroy the view halfway and check what goes with it.
   auto view = std::make_unique<FloatingLayoutProjectView>(FloatingLayoutProjectView::InitArgs(selection));
   EXPECT_EQ(currentRoom(), room) << "the selected room is entered";
   EXPECT_FALSE(view->isVisible()) << "the view is an empty, hidden panel";
   EXPECT_TRUE(view->children().empty());
   RoomLabel* title = RoomLabel::instance_;
   ASSERT_NE(title, nullptr) << "the room label, the project's title";
   EXPECT_EQ(findGlob("RoomLabel"), title);
   EXPECT_NE(title->find("BackToLobby"), nullptr);
   EXPECT_NE(title->find("ProjectSettings"), nullptr);
   EXPECT_EQ(ZbTest::narrow(title->getRoomChooser()->getTextBox()->getString()), "Edit suite") << "the room's name";
   EXPECT_NE(WindowFurniture::theOne_, nullptr) << "with the window furniture";

   // Entering the room has claimed it too. Clearing here leaves only the calls made by the
   // destructor.
   Journal::clear();
   view.reset();
   // The claim without a path gives the room up, and it has to come before the project is left.
   EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"iProjectShare::claimRoom()",
                                                       "iProjectShare::leaveProject(" + std::string(project_.asString().c_str()) + ")"}));
   EXPECT_TRUE(currentRoom().empty()) << "the room is left";
   EXPECT_EQ(RoomLabel::instance_, nullptr) << "the title goes with the view";
   EXPECT_EQ(findGlob("RoomLabel"), nullptr);
   EXPECT_EQ(WindowFurniture::theOne_, nullptr);
}

TEST_F(FloatingViewTest, ASelectionAskingForANewRoomGetsOneAndShowLayoutsListsTheRooms)
{
   const std::string room = writeRoom("a.Room", "Edit suite");
   auto selection = Zb::Ptr<ProjectSelection>(new ProjectSelection(EditManager::getProjectSummary(project_, {}), ZbTest::wide(room)));
   // The flag outranks the room path in the same selection: a.Room exists and could be entered,
   // yet the view makes another room.
   selection->newRoom_ = true;
   FloatingLayoutProjectView view{FloatingLayoutProjectView::InitArgs(selection)};
   EXPECT_NE(currentRoom(), room) << "not the named room: a new one";
   // Both sides are reduced to the folder. As rooms_ ends in a separator, its parent path is the
   // folder itself: "/p/Rooms/" and "/p/Rooms/x.Room" both give "/p/Rooms".
   EXPECT_EQ(std::filesystem::path(currentRoom()).parent_path(), std::filesystem::path(rooms_).parent_path());

   ASSERT_NE(RoomLabel::instance_, nullptr);
   // The browser is absent until asked for, so its presence after the command is the command's
   // doing.
   EXPECT_EQ(RoomLabel::instance_->getRoomBrowser(), nullptr);
   run("ShowLayouts");
   EXPECT_NE(RoomLabel::instance_->getRoomBrowser(), nullptr) << "the room list opens";
}

TEST_F(FloatingViewTest, TheViewEntersTheProjectBeforeItsRoom)
{
   Journal::clear();
   // The selection names no room, which leaves the choice to the view.
   auto selection = Zb::Ptr<ProjectSelection>(new ProjectSelection(EditManager::getProjectSummary(project_, {}), {}));
   FloatingLayoutProjectView view{FloatingLayoutProjectView::InitArgs(selection)};
   EXPECT_EQ(Journal::count("iProjectShare::enterProject"), 1u);
   // The path made here is used to build the expected journal line below, so the test stops if
   // there is none.
   ASSERT_FALSE(currentRoom().empty()) << "no room named and none made yet: the room manager makes one";
   EXPECT_EQ(std::filesystem::path(currentRoom()).parent_path(), std::filesystem::path(rooms_).parent_path());
   EXPECT_THAT(Journal::lines(),
               ZbTest::CallsInOrder({"iProjectShare::enterProject", "iProjectShare::claimRoom(" + currentRoom() + ")"}));
}

TEST_F(FloatingViewTest, NextAndPreviousRoomFollowTheSortedListAndWrapRound)
{
   // Listed by name, not by file.
   const std::string a = writeRoom("3.Room", "Assembly");
   const std::string b = writeRoom("1.Room", "Grade");
   const std::string c = writeRoom("2.Room", "Mix");
   const struct
   {
      std::string from;
      const char* command;
      std::string to;
   } cases[] = {
      {a, "NextRoom", b},     {b, "NextRoom", c},     {c, "NextRoom", a},
      {a, "PreviousRoom", c}, {c, "PreviousRoom", b}, {b, "PreviousRoom", a},
   };
   for (const auto& step : cases) {
      // The starting room is set afresh for each row, so a step that goes wrong can't shift the
      // start of the next one.
      ProjectSpacesManager::setRoomFileName(ZbTest::wide(step.from));
      run(step.command);
      EXPECT_EQ(currentRoom(), step.to) << step.command << " from " << step.from;
   }
}

// In each case the commands must leave the current room exactly as it was, even when it is empty
// or names a file that doesn't exist.
TEST_F(FloatingViewTest, RoomSwitchingNeedsTwoRoomsAndAListedCurrentRoom)
{
   const std::string only = writeRoom("only.Room", "Only");
   const struct
   {
      const char* what;
      std::string current;
      bool second;
   } cases[] = {
      {"a single room", only, false},
      {"a current room not in the list", rooms_ + "gone.Room", true},
      {"no room entered", "", true},
   };
   for (const auto& c : cases) {
      // The first case needs a list of one, so the second room is written only from the second
      // case on. There the list is long enough, and only the current room's absence from it can
      // stop the switch.
      if (c.second)
         writeRoom("second.Room", "Second");
      ProjectSpacesManager::setRoomFileName(ZbTest::wide(c.current));
      run("NextRoom");
      run("PreviousRoom");
      EXPECT_EQ(currentRoom(), c.current) << c.what;
   }
}

// One row per command: its three texts, its default key and, where running it leaves a trace in
// the journal, the call to expect. Rows without a call have only their registration checked here;
// other tests run most of those commands.
TEST_F(FloatingViewTest, TheCommandsAreRegisteredWithTheirTextsAndKeysAndRunTheirTools)
{
   // The other keys are mostly given as offsets from this code, so f1 + 8 is 0x08000043. Batch
   // Import has the same low part as Import and differs in one higher bit.
   const uint32_t f1 = 0x0800003B;
   const struct
   {
      const char* name;
      ResId texts[3];
      uint32_t key;   // 0: none
      const char* call; // what running it records; null: nothing recorded here
   } rows[] = {
      {"Searchcard", {12435, 12436, 999999}, f1 + 2, "SearchPanel::show"},
      {"Configure current effect", {10514, 10515, 13993}, f1 + 5, "CompoundEffectPanel::configurePlayMachineCurrentEffect"},
      {"Create cue panel", {10562, 10563, 999999}, 0, "FloatingLogMetadataPanel::showCues"},
      {"Create associates panel", {14406, 14407, 999999}, 0, "FloatingLogMetadataPanel::showAssociates"},
      {"ShowFileCard", {11222, 11223, 999999}, f1 + 3, "FloatingLogMetadataPanel::showFileCard"},
      {"PreviousRoom", {10446, 10408, 11768}, 0, nullptr},
      {"NextRoom", {10460, 10410, 11768}, 0, nullptr},
      {"Make Effect Authoring Panel", {11942, 11943, 13993}, f1 + 8, "CompoundEffectPanel::showEffectsBrowser"},
      {"Audio Mix Panel", {10210, 10211, 10054}, 0x08000052, "SoundMonitorPanel::show"},
      {"Auto-minimise FX-only video tracks", {10416, 10395, 13993}, 0, "StripView::toggleAutoMinimise"},
      {"Video Routing Panel", {11325, 11326, 13993}, f1 + 6, "FXGraphTool::show"},
      {"Import", {11613, 11614, 11613}, f1, "ImportController::quickImport"},
      {"Batch Import", {11508, 11509, 11613}, 0x0900003B, "ImportController::batchImport"},
      {"tidy", {13712, 13713, 11935}, 0, "tidyTools"},
      {"ShowBinList", {10294, 10295, 12421}, f1 + 4, "makeNewBinView"},
      {"NewContentManager", {13898, 13899, 12421}, 0, "makeNewBinView"},
      {"playerToTile", {13102, 999999, 11935}, 0, nullptr},
      {"SHowProjectCard", {12265, 12266, 999999}, 0, nullptr},
      {"GoToForum", {11452, 11453, 999999}, 0, nullptr},
      {"ShowLayouts", {11768, 11769, 11768}, 0, nullptr},
      {"ShowVectorscope", {12853, 12854, 999999}, 0, nullptr},
      {"SourceToEdit", {13375, 13376, 13990}, 0, nullptr},
   };
   for (const auto& row : rows) {
      CommandMapRec rec;
      ASSERT_TRUE(CommandMap::instance()->findCommand(row.name, rec)) << row.name;
      EXPECT_EQ(rec.presentation_.name_.getString(), UIString(row.texts[0]).getString()) << row.name;
      EXPECT_EQ(rec.presentation_.description_.getString(), UIString(row.texts[1]).getString()) << row.name;
      EXPECT_EQ(rec.presentation_.group_.getString(), UIString(row.texts[2]).getString()) << row.name;
      // Commands without a key carry one record as well, so the count is the same for all rows.
      // The next line tells them apart by whether the record is in force.
      ASSERT_EQ(rec.defaultKeys_.size(), 1u) << row.name;
      EXPECT_EQ(rec.defaultKeys_[0].inForce(), row.key != 0) << row.name;
      if (row.key) {
         EXPECT_EQ(rec.defaultKeys_[0].key_.key_, row.key) << row.name;
      }
      if (!row.call)
         continue;
      // Cleared for each row, so the count of one covers this command alone.
      Journal::clear();
      run(row.name);
      EXPECT_EQ(Journal::count(row.call), 1u) << row.name << " runs " << row.call;
      // Widgets must not survive into the next row. ShowBinList, for one, closes an open content
      // manager instead of making one, and would then record no makeNewBinView.
      ZbTest::deleteAllWidgets();
   }
}

// ShowBinList acts as a switch, opening a content manager when there is none and closing the open
// one, while NewContentManager adds another each time.
TEST_F(FloatingViewTest, ShowBinListOpensOneContentManagerAndPootsTheOpenOne)
{
   run("ShowBinList");
   ASSERT_EQ(shown<TilesView>().size(), 1u) << "a content manager of the default bin";
   // The expected size is computed from the gallery's defaults rather than written out, so a
   // change of the default tile count or tile size doesn't break the test.
   const XY<int> tiles = Gallery::getDefaultNumTiles();
   const XY<int> size = Gallery::calcSizeFor(tiles.x, tiles.y, Zb::ImageSize::getDefaultTileSize());
   EXPECT_EQ(shown<TilesView>()[0]->width(), size.x);
   EXPECT_EQ(shown<TilesView>()[0]->height(), size.y);
   run("ShowBinList");
   EXPECT_TRUE(shown<TilesView>().empty()) << "the open one was sent \"poot\", no second one opened";
   // After the second ShowBinList nothing is open, so the two found below both come from this
   // command.
   run("NewContentManager");
   run("NewContentManager");
   EXPECT_EQ(shown<TilesView>().size(), 2u) << "a new content manager every time";
}

TEST_F(FloatingViewTest, EscapeClosesTheNewestContentManager)
{
   run("ShowBinList");
   ASSERT_EQ(shown<TilesView>().size(), 1u);
   // Kept for comparison: once one of the two has gone, the count alone can't say which one
   // stayed.
   Glob* older = shown<TilesView>()[0];
   run("NewContentManager");
   ASSERT_EQ(shown<TilesView>().size(), 2u);
   Event escape(eKeyPress);
   escape.keyboard_.key = 27;
   // The event is dispatched without a target widget, and the result of 1 shows that somebody took
   // it.
   EXPECT_EQ(Glob::dispatch(escape), 1);
   // The pending calls run before the widgets are counted again, as run() does for commands.
   Glib::runPendingCalls();
   ASSERT_EQ(shown<TilesView>().size(), 1u) << "one goes";
   EXPECT_EQ(shown<TilesView>()[0], older) << "the newest";
   Glob::dispatch(escape);
   Glib::runPendingCalls();
   EXPECT_TRUE(shown<TilesView>().empty());
}

TEST_F(FloatingViewTest, TheFileCardShowsThePlayMachinesEditOnce)
{
   // Nothing has the console focus yet, so there is no edit to describe. The command must cope
   // with that and open nothing.
   run("ShowFileCard");
   EXPECT_TRUE(shown<FileCard>().empty()) << "no viewer, no card";
   const Zb::Ptr<Vob> view = viewOfSequence(12);
   set_console_focus(view.get());
   run("ShowFileCard");
   // Run a second time on purpose: the card already open must not get a twin.
   run("ShowFileCard");
   ASSERT_EQ(shown<FileCard>().size(), 1u);
   auto* name = dynamic_cast<TextLabel*>(shown<FileCard>()[0]->find("Name"));
   ASSERT_NE(name, nullptr);
   // "Cut" is the name viewOfSequence gives its edits.
   EXPECT_EQ(ZbTest::narrow(name->getText().getString()), "Name: Cut");
}

// The source passes through three states: no marks, marks of zero length and a real section. Only
// the last makes a copy. The second half repeats the copy without a viewer, where the result goes
// to the bin view.
TEST_F(FloatingViewTest, SourceToEditCopiesTheMarkedSectionIntoTheRecordViewer)
{
   const Zb::Ptr<Vob> source = viewOfSequence(20);
   Vob::setSourceMachine(source);
   // Shows the source, and is the viewer that the copy has to take over. The test deletes it
   // itself further down to reach the case without a viewer.
   auto* viewer = new EditGlob(source);
   run("SourceToEdit");
   EXPECT_FALSE(Vob::getRecordMachine()) << "nothing marked: nothing made";
   // This is a copy of the view's module. Marks set on it count only after setEditModule hands it
   // back, which is why each change is followed by that call.
   EditModule marked = source->getEditModule();
   // Start and end are both 4, so the section is marked but has no length.
   marked.markAllAt(NumRange(4, 4), false);
   source->setEditModule(marked, false);
   run("SourceToEdit");
   EXPECT_FALSE(Vob::getRecordMachine()) << "an empty section: nothing made";

   marked.markAllAt(NumRange(4, 10), false);
   source->setEditModule(marked, false);
   // The time lies inside the section from 4 to 10, so the copy should stand at 7 - 4 = 3, which
   // is checked below.
   source->setCurrentTime(7);
   run("SourceToEdit");
   const Zb::Ptr<Vob> record = Vob::getRecordMachine();
   ASSERT_TRUE(record) << "the copy is the record machine";
   EXPECT_NE(record->getCookie(), source->getCookie());
   EXPECT_DOUBLE_EQ(record->getCurrentTime(1), 3.0) << "at the source's time within the section";
   EXPECT_FALSE(record->getIdentifier().empty());
   EXPECT_EQ(viewer->getVob(), record.get()) << "the source's viewer now shows the copy";
   // The copy went into the viewer, so it must not be shown in the bin view as well.
   EXPECT_EQ(Journal::count("revealLogInBinView"), 0u);

   // With no viewer of the source, the copy is shown in the bin view instead.
   delete viewer;
   // The source is named again as the source machine, with its marks still in place, so the second
   // copy is taken from the same section.
   Vob::setSourceMachine(source);
   Journal::clear();
   run("SourceToEdit");
   // The first copy is still the record machine until this run, so a mere check for null would
   // pass without a new one.
   ASSERT_NE(Vob::getRecordMachine(), record);
   EXPECT_EQ(Journal::count("revealLogInBinView"), 1u);
   EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"revealLogInBinView(" +
                                                       std::string(Vob::getRecordMachine()->getCookie().asString().c_str()) +
                                                       ", 1)"}));
}

// An edit goes out to a tile when it has content or is the clipboard, even an empty clipboard. The
// viewer then gets a new, empty edit, and a record viewer also stops being the record machine. An
// empty edit that isn't the clipboard stays where it is.
TEST_F(FloatingViewTest, PlayerToTilePopsThePlayMachinesEditOutAndLeavesItAnEmptyOne)
{
   const struct
   {
      const char* what;
      double length;
      bool popped;
      bool clipboard;
      bool record;
   } cases[] = {{"an edit with content", 8, true, false, false},
                {"an empty edit", 0, false, false, false},
                {"the empty clipboard", 0, true, true, false},
                {"the record viewer", 8, true, false, true}};
   for (const auto& c : cases) {
      // The clipboard row opens the clipboard's own edit, so its length of 0 isn't used to make a
      // sequence.
      const Zb::Ptr<Vob> view =
         c.clipboard ? Zb::Ptr<Vob>(new Vob(EditManager::openEdit(get_clipboard_cookie(true)))) : viewOfSequence(c.length);
      if (c.record)
         Vob::setRecordMachine(view);
      // Taken before the command runs, because the view may hold another edit afterwards. Inside
      // this loop the name hides the fixture's shown() helper.
      const Cookie shown = view->getCookie();
      // Playback is on in every row, including the one where nothing is popped out, and has to be
      // stopped each time.
      view->setPlaying(true);
      new EditGlob(view);
      set_console_focus(view.get());
      Journal::clear();
      run("playerToTile");
      EXPECT_EQ(Journal::count("UifPlayManager::stopPlay"), 1u) << c.what;
      EXPECT_EQ(Journal::count("EditGlob::popOutTile"), c.popped ? 1u : 0u) << c.what;
      // For a popped row the cookies must differ, so equality is expected to be false; for the
      // empty edit it must be true, as the viewer keeps what it had.
      EXPECT_EQ(view->getCookie() == shown, !c.popped) << c.what << ": a new edit in the viewer";
      if (c.popped) {
         EXPECT_TRUE(view->getEdit()->isEmpty(1)) << c.what;
      }
      if (c.record) {
         EXPECT_FALSE(Vob::getRecordMachine()) << c.what << ": no longer the record machine";
      }
      // The rows share the console focus and the widget tree, so both are cleared before the next
      // view is made.
      view->setPlaying(false);
      set_console_focus(nullptr);
      ZbTest::deleteAllWidgets();
   }
}

// Two viewers are open and the focus is on the first. The command's context names the second, and
// that one has to win.
TEST_F(FloatingViewTest, PlayerToTileTakesTheViewerItsKeyCameFrom)
{
   const Zb::Ptr<Vob> player = viewOfSequence(8);
   new EditGlob(player);
   set_console_focus(player.get());
   const Zb::Ptr<Vob> named = viewOfSequence(8);
   auto* viewer = new EditGlob(named);
   const Cookie shown = named->getCookie();
   Journal::clear();
   // Called directly rather than through run(), which passes an empty context and would leave the
   // choice to the focus.
   ASSERT_TRUE(CommandMap::instance()->callCommand("playerToTile", Cmd::Context(Cmd::eSingleCall, viewer)));
   Glib::runPendingCalls();
   EXPECT_EQ(get_console_focus(), named.get()) << "the viewer the context names takes the console focus";
   EXPECT_EQ(Journal::count("EditGlob::popOutTile"), 1u);
   EXPECT_NE(named->getCookie(), shown) << "and its edit goes out to a tile";
   set_console_focus(nullptr);
   ZbTest::deleteAllWidgets();
}

// The scheme is matched in either case, has to stand at the very start and needs something after
// it. So the scheme alone is refused, and so is a path that merely contains it.
TEST_F(FloatingViewTest, GoToForumOpensOnlyAnHttpsAddress)
{
   const struct
   {
      const char* setting;
      bool opened;
   } cases[] = {{"https://forum.example/fable", true}, {"HTTPS://forum.example/fable", true},
                {"http://forum.example/fable", false}, {"https://", false}, {"", false},
                {"file:///etc/passwd", false}, {"/tmp/https://x", false}};
   for (const auto& c : cases) {
      GlobalConfig().setValue("", "forum_url", c.setting);
      // Requests add up in the shared workspace. Clearing them per row makes an address that is
      // refused show as zero requests.
      NSWorkspace::sharedWorkspace()->clearRequests();
      run("GoToForum");
      const std::vector<NSWorkspace::Request> seen = NSWorkspace::sharedWorkspace()->requests();
      ASSERT_EQ(seen.size(), c.opened ? 1u : 0u) << c.setting;
      if (c.opened) {
         EXPECT_EQ(seen[0].kind, NSWorkspace::eOpenURL);
         // The address is passed on as configured: the row in capitals arrives in capitals.
         EXPECT_EQ(seen[0].targets, std::vector<std::string>{c.setting});
      }
   }
   // The setting is global to the process and would otherwise reach later tests.
   GlobalConfig().removeValue("", "forum_url");
}

TEST_F(FloatingViewTest, TheThumbnailTypeIsAPreference)
{
   const auto type = FloatingLayoutProjectView::eThumbnailType(2);
   FloatingLayoutProjectView::setThumbnailType(type);
   EXPECT_EQ(prefs().getPreference("Project : thumbs", 0), 2);
   EXPECT_EQ(FloatingLayoutProjectView::getThumbnailType(), type);
   // With the preference gone the getter falls back to 0, which shows that it reads the preference
   // and keeps no copy of the value set above.
   prefs().removePreference("Project : thumbs");
   EXPECT_EQ(int(FloatingLayoutProjectView::getThumbnailType()), 0);
}

// Everything the four commands need is in place: a marked section, a source machine, an open
// viewer and the console focus. The lobby being the current project is then the one reason left
// for them to do nothing.
TEST_F(FloatingViewTest, InTheLobbyTheViewerCommandsDoNothing)
{
   const Zb::Ptr<Vob> view = viewOfSequence(8);
   EditModule marked = view->getEditModule();
   marked.markAllAt(NumRange(1, 5), false);
   view->setEditModule(marked, false);
   Vob::setSourceMachine(view);
   new EditGlob(view);
   set_console_focus(view.get());
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   Journal::clear();
   // The journal was cleared once before the loop, so the tile count below covers all four
   // commands together.
   for (const char* command : {"ShowBinList", "NewContentManager", "SourceToEdit", "playerToTile"})
      run(command);
   EXPECT_TRUE(shown<TilesView>().empty()) << "no content manager";
   EXPECT_FALSE(Vob::getRecordMachine()) << "no copy of the source";
   EXPECT_EQ(Journal::count("EditGlob::popOutTile"), 0u) << "no tile";
}

// The scope panel is chosen once per process, when the commands are first registered.
TEST(FloatingViewScopes, ShowVectorscopeOpensTheLegacyScopesWhenConfiguredOrWithoutAdvancedTools)
{
   // Either condition alone is enough for the legacy scopes: the setting "1" wins although the
   // advanced tools are on, and without those tools "0" makes no difference. Only "0" with the
   // tools on opens the video analyses.
   const struct
   {
      const char* legacySetting;
      bool advancedTools;
      const char* opened;
   } rows[] = {{"1", true, "ScopePanel::show"},
               {"0", false, "ScopePanel::show"},
               {"0", true, "VideoAnalysesPanel::show"}};
   for (const auto& row : rows) {
      SCOPED_TRACE(std::string("ShowLegacyScopes ") + row.legacySetting + (row.advancedTools ? ", advanced tools" : ""));
      // A second registration in the same process would keep the first choice, so each row needs a
      // process in which nothing is registered yet.
      ZbTest::inFreshProcess([&] {
         // The settings have to be in place before registerKeybindableCommands, which reads them
         // to choose the panel.
         GlobalConfig().setValue("", "ShowLegacyScopes", row.legacySetting);
         prefs().setPreference("Behaviour : Advanced video tools", row.advancedTools);
         prefs().setPreference("UI : Window Arrangement", 0);
         FloatingLayoutProjectView::registerKeybindableCommands();
         // Later changes of the settings change nothing.
         GlobalConfig().setValue("", "ShowLegacyScopes", "0");
         prefs().setPreference("Behaviour : Advanced video tools", true);
         CommandMap::instance()->callCommand("ShowVectorscope", Cmd::Context());
         EXPECT_EQ(Journal::count(row.opened), 1u);
         // The sum of one rules out that the other panel opened too.
         EXPECT_EQ(Journal::count("ScopePanel::show") + Journal::count("VideoAnalysesPanel::show"), 1u);
         prefs().removePreference("Behaviour : Advanced video tools");
         prefs().removePreference("UI : Window Arrangement");
      });
   }
}
