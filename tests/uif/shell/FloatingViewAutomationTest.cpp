// A project open in the floating arrangement, through the UI automation tree as an outside
// client sees the editor: its title and windows, and moving between its rooms.
#include "LobbyAutomationSupport.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/utility/CommandMap.h"
#include "project/rooms/Room.h"
#include "project/rooms/RoomLabel.h"
#include "uif/shell/MainEventHandler.h"

#include "support/OnExit.h"
#include "support/RootWindow.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ShellTest;

namespace {

// Checks the floating arrangement from the automation tree down to the room files on disk. The
// base fixture selects the arrangement and an empty project space, and each case opens its own
// project through the lobby's form before it sends keys, commands or button presses. After an
// action the tree is searched again instead of relying on elements found earlier. The current
// room's file name is state shared through ProjectSpacesManager, so the cases read it after a
// change and tear-down clears it. writeRoom takes its folder from the current project, so a
// project has to be open first.
class FloatingViewAutomation : public LobbyAutomationFixture
{
protected:
   void TearDown() override
   {
      LobbyAutomationFixture::TearDown();
      // Cleared after the base has gone back to the lobby, so the next case starts without a room
      // name whatever leaving the project did to it.
      ProjectSpacesManager::setRoomFileName({});
   }

   // A room of that name saved in the open project's rooms folder; its path.
   static std::string writeRoom(const std::string& file, const std::string& name)
   {
      // The folder and the file name are joined as they stand, so the folder has to end in a
      // separator.
      const std::string path = ZbTest::narrow(getRoomsDir(EditManager::getCurrentProjectID())) + file;
      // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
      // returning a string can't do.
      EXPECT_TRUE(Room({}, ZbTest::wide(name)).save(ZbTest::wide(path))) << path;
      return path;
   }


   static std::string currentRoom() { return ZbTest::narrow(ProjectSpacesManager::getRoomFileName()); }
};

} // namespace

TEST_F(FloatingViewAutomation, TheProjectsTitleStandsAtTheTopLeftOverAnEmptyHiddenView)
{
   makeAndOpenProject(L"Rooms");
   const Element view = find(rootElement(), described(iUIAutomation::eGeneric, L"FloatingLayoutProjectView"));
   ASSERT_TRUE(view);
   EXPECT_FALSE(shown(view)) << "the view is hidden";
   EXPECT_TRUE(view->getChildren().empty());
   const Element title = find(rootElement(), described(iUIAutomation::eWidgetGroup, L"RoomLabel"));
   ASSERT_TRUE(title) << "the room label on the root canvas";
   const Element settings = find(title, described(iUIAutomation::eButton, L"ProjectSettings"));
   const Element chooser = find(title, described(iUIAutomation::eButton, L"RoomChooserButton"));
   for (const Element& widget : {find(title, named(iUIAutomation::eButton, L"Lobby: Back to lobby")), settings, chooser}) {
      ASSERT_TRUE(widget);
      EXPECT_TRUE(shown(widget)) << ZbTest::narrow(widget->getDescription());
   }
   EXPECT_EQ(ZbTest::narrow(settings->getName()), "Project Rooms");
   // Searched below the chooser only, so an editable text elsewhere in the tree can't be taken for
   // the room's name.
   const Element roomName = find(chooser, [](const Element& e) { return e->getRole() == iUIAutomation::eEditableText; });
   ASSERT_TRUE(roomName);
   EXPECT_EQ(ZbTest::narrow(as<iUIAutomation::iValue>(roomName)->getValue()), "Room #1")
      << "the new room the view made for the new project";

   // The root window appears (and tells the toolkit): the label goes to its top left corner.
   const Zb::Ptr<iRootWindow> root = ZbTest::openRootWindow(1280, 800, false);
   ASSERT_TRUE(root);
   // Declared after root and so run before it is released: the canvas lets go of the window while
   // the window still exists.
   const ZbTest::OnExit detach([] { glib_rootcanvas()->setWindow(nullptr); });
   Glib::issueNotification(Glib::kRootWindowMovedNotification);
   pump();
   const Glob* label = RoomLabel::instance_;
   ASSERT_NE(label, nullptr);
   EXPECT_EQ(label->getX(), 0);
   // Y counts upwards from the bottom, so the label's top edge is y plus height: a label 30 high
   // would sit at y 770 in this window of 800.
   EXPECT_EQ(label->getY() + label->height(), 800);
}

TEST_F(FloatingViewAutomation, F5OpensAndPutsAwayTheContentManagerWithATilePerClip)
{
   makeAndOpenProject(L"Clips");
   // Both clips exist before the key is pressed, so the content manager has to list what is
   // already in the project when it opens.
   EditManager::makeNewClip(1, 2, 10.0, Zb::FrameRate(25), Cookie());
   EditManager::makeNewClip(1, 2, 4.0, Zb::FrameRate(25), Cookie());
   press(0x0800003F);
   const Element manager = find(rootElement(), described(iUIAutomation::eGeneric, L"TilesView"));
   ASSERT_TRUE(manager) << "F5: the content manager";
   EXPECT_TRUE(shown(manager));
   // Counts direct children only; each comparison adds 1 for a tile and 0 for anything else.
   int tiles = 0;
   for (const Element& child : manager->getChildren())
      tiles += child->getDescription() == LightweightString<wchar_t>(L"TileView");
   EXPECT_EQ(tiles, 2) << "a tile per clip";
   press(0x0800003F);
   EXPECT_FALSE(find(rootElement(), described(iUIAutomation::eGeneric, L"TilesView"))) << "F5 again puts it away";
}

TEST_F(FloatingViewAutomation, NextAndPreviousRoomWrapRoundTheProjectsRooms)
{
   makeAndOpenProject(L"Suite");
   const std::string made = currentRoom();
   // The file names run against the room names: a.Room holds Review and b.Room holds Assembly.
   // Going by file name, the first NextRoom could not land on Assembly with Review after it.
   const std::string assembly = writeRoom("b.Room", "Assembly");
   const std::string review = writeRoom("a.Room", "Review");
   // By name: Assembly, Review, Room #1 (the room the view made).
   const struct
   {
      const char* command;
      std::string room;
   } steps[] = {{"NextRoom", assembly}, {"NextRoom", review},    {"PreviousRoom", assembly},
                {"PreviousRoom", made}, {"PreviousRoom", review}, {"NextRoom", made}};
   // Each step starts where the last one ended. From Room #1, the last by name, NextRoom wraps to
   // Assembly and then goes to Review; PreviousRoom goes back to Assembly, wraps to Room #1 and
   // goes to Review; the final NextRoom returns to Room #1.
   for (const auto& step : steps) {
      ASSERT_TRUE(CommandMap::instance()->callCommand(step.command, Cmd::Context()));
      pump();
      EXPECT_EQ(currentRoom(), step.room) << step.command;
      // The title and the furniture stay through the changes; each room brings its logo.
      EXPECT_TRUE(find(rootElement(), described(iUIAutomation::eWidgetGroup, L"RoomLabel"))) << step.command;
      EXPECT_TRUE(find(rootElement(), described(iUIAutomation::eGeneric, L"WindowFurniture"))) << step.command;
      int logos = 0;
      // The walk starts from null and ends when it returns null. A logo left behind by the room
      // before would make the count 2.
      for (Glob* glob = walk_all_globs(nullptr); glob; glob = walk_all_globs(glob))
         logos += glob->idstring() == "ZbLogo";
      EXPECT_EQ(logos, 1) << step.command;
   }
}

TEST_F(FloatingViewAutomation, ANewProjectsFirstRoomIsOnDiskOnceEntered)
{
   makeAndOpenProject(L"First room");
   const std::string room = currentRoom();
   ASSERT_FALSE(room.empty()) << "the view made a room";
   ASSERT_TRUE(std::filesystem::exists(room)) << "written as the view is shown, though dumping was off while it was built";
   // Read back from the file, so the version and name checked are those on disk and not those of
   // the room in memory.
   const Room entered(ZbTest::wide(room), true);
   EXPECT_EQ(entered.version, 1);
   EXPECT_EQ(ZbTest::narrow(entered.name), "Room #1");
   invoke(find(iUIAutomation::eButton, L"Lobby: Back to lobby"));
   ASSERT_TRUE(EditManager::inLobby());
   EXPECT_TRUE(std::filesystem::exists(room)) << "and kept when the project is left";
}
