// A project open in the floating arrangement, through the UI automation tree as an outside
// client sees the editor: its title and windows, and moving between its rooms.
#include "LobbyAutomationSupport.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/CommandMap.h"
#include "uif/shell/MainEventHandler.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace ShellTest;

namespace {

class FloatingViewAutomation : public LobbyAutomationFixture
{
protected:
   void TearDown() override
   {
      LobbyAutomationFixture::TearDown();
      ProjectSpacesManager::setRoomFileName({});
   }

   // A room file of version 1 with the name in the open project's rooms folder; its path.
   static std::string writeRoom(const std::string& file, const std::string& name)
   {
      const std::string path = ZbTest::narrow(getRoomsDir(EditManager::getCurrentProjectID())) + file;
      std::ofstream(path) << "VERSION=1\nNAME=" << name << "\n";
      return path;
   }

   // A key pressed, on its way through the widgets to the key bindings.
   static void press(uint32_t key)
   {
      Event event(eKeyPress);
      event.keyboard_.key = key;
      processEvent(&event);
      pump();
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
   const Element title = find(rootElement(), described(iUIAutomation::eGeneric, L"ProjectTitle"));
   ASSERT_TRUE(title) << "the title on the root canvas";
   for (const Element& widget : {find(title, named(iUIAutomation::eButton, L"Back to lobby")),
                                 find(title, described(iUIAutomation::eButton, L"ProjectSettings")),
                                 find(title, described(iUIAutomation::eText, L"ProjectName"))}) {
      ASSERT_TRUE(widget);
      EXPECT_TRUE(shown(widget)) << ZbTest::narrow(widget->getDescription());
   }
   EXPECT_EQ(ZbTest::narrow(find(title, described(iUIAutomation::eText, L"ProjectName"))->getName()), "Rooms");
}

TEST_F(FloatingViewAutomation, F5OpensAndPutsAwayTheContentManagerWithATilePerClip)
{
   makeAndOpenProject(L"Clips");
   EditManager::makeNewClip(1, 2, 10.0, Zb::FrameRate(25), Cookie());
   EditManager::makeNewClip(1, 2, 4.0, Zb::FrameRate(25), Cookie());
   press(0x0800003F);
   const Element manager = find(rootElement(), described(iUIAutomation::eGeneric, L"TilesView"));
   ASSERT_TRUE(manager) << "F5: the content manager";
   EXPECT_TRUE(shown(manager));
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
   const std::string first = writeRoom("b.Room", "Assembly");
   const std::string second = writeRoom("a.Room", "Review");
   ProjectSpacesManager::setRoomFileName(ZbTest::wide(second));
   const struct
   {
      const char* command;
      std::string room;
   } steps[] = {{"NextRoom", first}, {"NextRoom", second}, {"PreviousRoom", first}, {"PreviousRoom", second}};
   for (const auto& step : steps) {
      ASSERT_TRUE(CommandMap::instance()->callCommand(step.command, Cmd::Context()));
      pump();
      EXPECT_EQ(currentRoom(), step.room) << step.command;
   }
}
