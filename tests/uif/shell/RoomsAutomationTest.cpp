// The rooms of a project opened from the lobby in the floating arrangement, through the UI
// automation tree as an outside client sees the editor: the room label's chooser opens the
// list of rooms, from which rooms are picked, made and deleted, and its name box renames
// the current room.
#include "LobbyAutomationSupport.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "project/rooms/RoomFileBrowser.h"
#include "project/rooms/RoomLabel.h"
#include "project/rooms/RoomManager.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace ShellTest;

namespace {

namespace fs = std::filesystem;

// Walks the tree depth first and adds an element before its children, so results come in tree
// order. The walk goes on below a match, so nested matches are collected too. An empty element
// gives an empty list.
std::vector<Element> findAll(const Element& from, const Match& match)
{
   std::vector<Element> found;
   if (!from)
      return found;
   if (match(from))
      found.push_back(from);
   for (const Element& child : from->getChildren())
      for (const Element& e : findAll(child, match))
         found.push_back(e);
   return found;
}

class RoomsAutomation : public LobbyAutomationFixture
{
protected:
   // The room claim and the current room's file name are held outside the fixture and would
   // outlast the test, so both are emptied before the base fixture's own teardown.
   void TearDown() override
   {
      iProjectShare::instance()->claimRoom({});
      ProjectSpacesManager::setRoomFileName({});
      LobbyAutomationFixture::TearDown();
   }

   // A new project from the lobby's form, open in the room the floating view entered, with
   // the view's room label on the screen.
   void openProjectInARoom(const wchar_t* name)
   {
      UILauncher::instance().start();
      invoke(find(iUIAutomation::eButton, L"New project..."));
      // The name goes in through the value pattern, and the pump lets the form take it in before
      // Create is pressed.
      ASSERT_TRUE(as<iUIAutomation::iValue>(find(iUIAutomation::eEditableText, L"Name"))->setValue(name));
      pump();
      invoke(find(iUIAutomation::eButton, L"Create"));
      ASSERT_FALSE(EditManager::inLobby());
      // Later steps append a file name straight to this path, so it has to end with a separator.
      rooms_ = ZbTest::narrow(getRoomsDir(Cookie()));
      ASSERT_FALSE(ProjectSpacesManager::getRoomFileName().empty()) << "the floating view enters a room";
      ASSERT_NE(RoomLabel::instance_, nullptr) << "and shows the room label";
      pump();
   }

   static Element chooser() { return find(rootElement(), described(iUIAutomation::eButton, L"RoomChooserButton")); }
   // Matches on the description alone, whatever the element's type. The result is empty while the
   // list is closed, which is how the tests tell open from closed.
   static Element browser()
   {
      return find(rootElement(), [](const Element& e) { return e->getDescription() == L"RoomFileBrowser"; });
   }
   // Searches the tree afresh on each call, so a list that has changed is seen as it now stands.
   // The entry for a new room counts as an item beside the rooms.
   static std::vector<Element> items() { return findAll(browser(), described(iUIAutomation::eButton, L"RoomItem")); }
   // The name must match exactly; with no such item the result is an empty element.
   static Element item(const std::wstring& name)
   {
      for (const Element& e : items())
         if (std::wstring(e->getName().c_str()) == name)
            return e;
      return {};
   }
   static std::vector<std::wstring> itemNames()
   {
      std::vector<std::wstring> names;
      for (const Element& e : items())
         names.push_back(e->getName().c_str());
      return names;
   }
   // Opens the list from the chooser when it is closed.
   static void openList()
   {
      // Looks before pressing, so it can be called whichever state the previous step left the list
      // in.
      if (!browser())
         invoke(chooser());
   }
   static std::string roomName() { return ZbTest::narrow(ProjectSpacesManager::getRoomName()); }
   // Counts the files whose extension is exactly .Room, case included; each comparison adds 0 or
   // 1.
   size_t roomFiles() const
   {
      size_t count = 0;
      for (const auto& entry : fs::directory_iterator(rooms_))
         count += entry.path().extension() == ".Room";
      return count;
   }

   // Filled by openProjectInARoom, which has to run before roomFiles or any path built from this.
   std::string rooms_;
};

} // namespace

TEST_F(RoomsAutomation, RoomsArePickedMadeAndDeletedFromTheList)
{
   openProjectInARoom(L"Rooms film");
   ASSERT_TRUE(chooser()) << "the room label offers its chooser";
   // Kept now because the current room changes below, and this file's deletion is checked by its
   // path.
   const std::string first = ZbTest::narrow(ProjectSpacesManager::getRoomFileName());
   // Written straight to the directory while the list is closed, so the list can show it only by
   // finding the file itself.
   ZbTest::writeFile(rooms_ + "Other.Room", "{\nVERSION=1\nNAME=Other\n}\n");

   invoke(chooser());
   ASSERT_TRUE(browser()) << "the chooser opens the list";
   // "New room" would sort before "Other", so its place at the end shows that the entry is added
   // after the sorted rooms and not sorted among them.
   EXPECT_EQ(itemNames(), (std::vector<std::wstring>{L"Other", ZbTest::wide(roomName()).c_str(), L"New room"}))
      << "the rooms by name, then the entry for a new room";
   invoke(chooser());
   EXPECT_TRUE(browser()) << "the list opens once";

   invoke(item(L"Other"));
   EXPECT_FALSE(browser()) << "a pick closes the list";
   EXPECT_EQ(ZbTest::narrow(ProjectSpacesManager::getRoomFileName()), rooms_ + "Other.Room");
   EXPECT_EQ(roomName(), "Other");

   openList();
   invoke(item(L"New room"));
   // The project's first room, Other.Room and the one just made come to three.
   EXPECT_EQ(roomFiles(), 3u) << "a new room's file";
   // Two rooms existed already, but only "Room #1" had a numbered name, so the new one takes
   // number 2.
   EXPECT_EQ(roomName(), "Room #2");
   const Element nameBox = find(rootElement(), described(iUIAutomation::eEditableText, L"RoomName"));
   ASSERT_TRUE(nameBox);
   EXPECT_TRUE(nameBox->getState() & iUIAutomation::eFocused) << "the new room's name can be typed at once";

   openList();
   // Measured while the list holds three rooms and the new-room entry; the deletion leaves one
   // item fewer to compare with.
   const int heightBefore = RoomLabel::instance_->getRoomBrowser()->height();
   // The project's first room is no longer the current one, so it can be deleted. The button is
   // looked up inside this item because other items can carry one with the same description.
   const Element firstRoom = item(L"Room #1");
   ASSERT_TRUE(firstRoom);
   invoke(find(firstRoom, described(iUIAutomation::eButton, L"DeleteRoom")));
   EXPECT_FALSE(fs::exists(first)) << "deleted";
   // Read without reopening, so this also checks that a deletion leaves the list open.
   EXPECT_EQ(itemNames(), (std::vector<std::wstring>{L"Other", L"Room #2", L"New room"}));
   EXPECT_LT(RoomLabel::instance_->getRoomBrowser()->height(), heightBefore) << "the list shrinks with its items";
   EXPECT_FALSE(find(item(L"Room #2"), described(iUIAutomation::eButton, L"DeleteRoom")))
      << "the current room offers no deletion";
}

TEST_F(RoomsAutomation, ARenameInTheChooserIsWrittenToTheRoomFile)
{
   openProjectInARoom(L"Renamed film");
   // Taken before the rename and read again after it: the new name goes inside the file, whose
   // path stays the same.
   const std::string path = ZbTest::narrow(ProjectSpacesManager::getRoomFileName());
   const Element nameBox = find(rootElement(), described(iUIAutomation::eEditableText, L"RoomName"));
   ASSERT_TRUE(nameBox);
   EXPECT_EQ(std::wstring(as<iUIAutomation::iValue>(nameBox)->getValue().c_str()), ZbTest::wide(roomName()).c_str());
   ASSERT_TRUE(as<iUIAutomation::iValue>(nameBox)->setValue(L"Colour grading"));
   pump();
   EXPECT_EQ(roomName(), "Colour grading");
   // The line break in the sought text pins the end of the value, so a longer name would not pass.
   EXPECT_NE(ZbTest::readFile(path).find("NAME=Colour grading\n"), std::string::npos) << "written as it is renamed";
   invoke(chooser());
   EXPECT_TRUE(item(L"Colour grading")) << "and listed so";
}
