/*
 * Tests the room browser, its items and the room label against real room files in a project made
 * for the running test. Room files go in through addRoom; makeBrowser then reads the rooms from
 * RoomManager, adds an empty Room as the new-room entry and hands the list to a browser whose
 * messages end up in an Owner. Because the list is read at that moment, files have to be written
 * before the browser is made. Current project, room file name, room users and the label instance
 * are shared by the whole process, so TearDown puts them back. The last test paints the widgets
 * into an image and reads its pixels.
 */
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/WrappedData.h"
#include "project/rooms/RoomChooserButton.h"
#include "project/rooms/RoomFileBrowser.h"
#include "project/rooms/RoomLabel.h"
#include "project/rooms/RoomManager.h"

#include "support/Files.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ZbTest::narrow;
using ZbTest::wide;

// A parent that keeps what the browser tells its owner.
class Owner : public Glob
{
public:
   Owner() : Glob(10, 10) {}
   int handleEvent(Event& event) override
   {
      if (event.type_ != eMessageEvent)
         return 0;
      heard.push_back(event.message_.c_str());
      // A message without a room as its data leaves picked as it was, so picked holds the last
      // room sent, or the default empty Room if none came.
      if (auto room = Zb::dynamicCast<WrappedData<Room>>(event.data_))
         picked = room->get();
      return 1;
   }
   std::vector<std::string> heard;
   Room picked;
};

// Each test has its own project, current, entered in a new room.
class RoomWidgets : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      // The project is named after the running test, so room files written by one test do not show
      // up in the list of another.
      const Cookie project =
         ZbTest::openTestProject("room-widgets", testing::UnitTest::GetInstance()->current_test_info()->name());
      // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so
      // TearDown has to cope with a half-made state.
      ASSERT_FALSE(project.isNull());
      rooms_ = narrow(getRoomsDir(project));
      GlobManager::setDumpEnable(true);
      ASSERT_TRUE(RoomManager::loadRoom({}));
   }
   void TearDown() override
   {
      // Deleting a null pointer does nothing, so tests that made no label can pass through here
      // too.
      delete RoomLabel::instance_;
      // Occupancy is recorded outside the widgets, so each path a test put in held_ gets its user
      // cleared here; a test that marks a room as held must add its path.
      for (const std::string& held : held_)
         LocalProjectShare::setRoomUser(wide(held), {});
      iProjectShare::instance()->claimRoom({});
      ProjectSpacesManager::setRoomFileName({});
      ToolkitFixture::TearDown();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }

   std::string addRoom(const std::string& file, const std::string& name)
   {
      // Writes the smallest room file the tests need: for "Free" the lines are {, VERSION=1,
      // NAME=Free and }. The result is the path that tests compare with an item's room path. The
      // file name is joined to rooms_ as it is, with no separator added.
      return ZbTest::writeFile(rooms_ + file, "{\nVERSION=1\nNAME=" + name + "\n}\n");
   }

   RoomFileBrowser* makeBrowser(Owner* owner, unsigned short rows)
   {
      LightweightVector<Room> rooms = RoomManager::getRooms(Cookie());
      // The default Room has an empty path and goes last, so getItems().back() is the new-room
      // entry and the item count is one more than the number of rooms.
      rooms.push_back(Room());
      RoomFileBrowser::InitArgs args(rooms, owner, rows, 2);
      // The bottom edge starts at 0, so the top edge equals the height; the deletion test relies
      // on this.
      return GlobManager::createModal<RoomFileBrowser>(args, Glob::BottomLeft(0, 0));
   }

   std::string rooms_;
   std::vector<std::string> held_;
};

TEST_F(RoomWidgets, BrowserItemsShowWhatEachRoomOffers)
{
   addRoom("free.Room", "Free");
   const std::string other = addRoom("other.Room", "Taken");
   const std::string mine = addRoom("mine.Room", "Mine");
   // Held by the current user, this room must still count as free to pick; only the one held by
   // another name is expected to be inactive.
   LocalProjectShare::setRoomUser(wide(mine), iProjectShare::instance()->getCurrentUserName());
   held_ = {mine};
   LocalProjectShare::setRoomUser(wide(other), L"ann");
   held_.push_back(other);
   auto* owner = new Owner;
   RoomFileBrowser* browser = makeBrowser(owner, 7);
   const auto items = browser->getRoomList()->getItems();
   ASSERT_EQ(items.size(), 5u) << "the current room, three more and the new-room entry";
   for (auto* item : items) {
      const std::string path = narrow(item->getRoom().path);
      const bool current = path == narrow(ProjectSpacesManager::getRoomFileName());
      SCOPED_TRACE(path.empty() ? "new room" : path);
      // The new-room entry has an empty path, which differs from the current room's path, so it is
      // expected to have a delete button as well.
      EXPECT_EQ(item->getDeleteButton() != nullptr, !current) << "every room but the current one offers deletion";
      EXPECT_EQ(item->isOccupiedByOther(), path == other);
      EXPECT_EQ(item->isActive(), path != other) << "a room another user holds cannot be picked";
      EXPECT_EQ(item->getImageState(), path.empty() ? 0 : 1);
   }
}

TEST_F(RoomWidgets, BrowserClosesOnEscapeAndLeftArrowAndTellsItsOwner)
{
   const struct
   {
      int key;
      bool closes;
   } cases[] = {{27, true}, {0x0800004B, true}, {0x0800004D, false}};
   for (const auto& c : cases) {
      auto* owner = new Owner;
      RoomFileBrowser* browser = makeBrowser(owner, 1);
      Event key(eKeyPress);
      key.keyboard_.key = uint32_t(c.key);
      key.canvas_ = browser->canvas();
      browser->handleEvent(key);
      // Runs whatever the key press queued, so a close that is put off has happened before the
      // pointer is checked.
      Glib::runPendingCalls();
      EXPECT_EQ(is_good_glob_ptr(browser), !c.closes) << std::hex << c.key;
      if (c.closes) {
         EXPECT_EQ(owner->heard, std::vector<std::string>{"RoomFileBrowser::poot"}) << std::hex << c.key;
      }
      delete owner;
      // Checked once more after the owner has gone: the browser may already be deleted, and its
      // pointer must not be used or deleted again.
      if (is_good_glob_ptr(browser))
         delete browser;
   }
}

TEST_F(RoomWidgets, PickingSendsTheRoomAndDeletingShrinksTheList)
{
   for (int i = 0; i < 8; ++i)
      addRoom("r" + std::to_string(i) + ".Room", "Room " + std::to_string(i));
   auto* owner = new Owner;
   RoomFileBrowser* browser = makeBrowser(owner, 7);
   const int fullHeight = browser->height();
   auto items = browser->getRoomList()->getItems();
   // Eight files, the current room and the new-room entry make ten, above the cap of 7 rows, so
   // fullHeight is the capped height.
   ASSERT_EQ(items.size(), 10u);
   ZbTest::click(items.back());
   EXPECT_EQ(owner->heard.back(), "RoomFileBrowser::roomSelected");
   EXPECT_TRUE(owner->picked.path.empty()) << "the new-room entry sends the empty room";

   // Deleting one of ten leaves nine: still more than the cap, so the browser keeps 7 rows.
   items[2]->requestRoomDeletion(NotifyMsg());
   EXPECT_EQ(browser->getRoomList()->getItems().size(), 9u);
   EXPECT_EQ(browser->height(), fullHeight) << "the 7-row cap holds after a deletion";
   // Six deletions take nine items down to three: the current room, one other and the new-room
   // entry. The list is fetched afresh each time because a deletion changes it, and the second
   // item is taken whenever the first is the current room.
   for (int i = 0; i < 6; ++i)
      browser->getRoomList()->getItems()[0]->getRoom().path == ProjectSpacesManager::getRoomFileName()
         ? browser->getRoomList()->getItems()[1]->requestRoomDeletion(NotifyMsg())
         : browser->getRoomList()->getItems()[0]->requestRoomDeletion(NotifyMsg());
   EXPECT_EQ(browser->getRoomList()->getItems().size(), 3u);
   EXPECT_EQ(browser->height(), RoomFileBrowser::calcSizeFor(3, 0).y) << "then it follows the items";
   // The bottom began at 0, so the top was at fullHeight; a shorter browser must therefore move
   // its ypos up by the height it lost.
   EXPECT_EQ(browser->ypos() + browser->height(), fullHeight) << "its top edge stays";

   // The new-room entry cannot be deleted: its path is no room file.
   const size_t before = browser->getRoomList()->getItems().size();
   browser->getRoomList()->getItems().back()->requestRoomDeletion(NotifyMsg());
   EXPECT_EQ(browser->getRoomList()->getItems().size(), before);
   delete browser;
   delete owner;
}

TEST_F(RoomWidgets, LabelShowsTheRoomAndOpensTheListOnce)
{
   Glob* label = RoomLabel::create(nullptr);
   ASSERT_NE(label, nullptr);
   EXPECT_EQ(RoomLabel::create(nullptr), label) << "one label";
   RoomLabel* room = RoomLabel::instance_;
   EXPECT_EQ(narrow(room->getRoomChooser()->getTextBox()->getString()), narrow(ProjectSpacesManager::getRoomName()));

   // A long name widens the chooser to the name's width, a row and a gap.
   const int r = UifStd::getRowHeight(), g = UifStd::getWidgetGap();
   const std::wstring longName(60, L'W');
   ProjectSpacesManager::setRoomName(longName.c_str(), true);
   // The new name reaches the label through a pending call, so the width is read only after these
   // have run.
   Glib::runPendingCalls();
   EXPECT_EQ(room->getRoomChooser()->width(), UifStd::calcTextWidth(longName.c_str()) + r + g);
   ProjectSpacesManager::setRoomName(L"W", true);
   Glib::runPendingCalls();
   // A short name does not shrink the chooser below seven row heights: with a row height of 20
   // that is 140, however narrow the text.
   EXPECT_EQ(room->getRoomChooser()->width(), 7 * r);
   EXPECT_EQ(room->getX(), 0);
   // The y axis points up, so the top-left corner is the root window's height less the label's
   // own; the max keeps it at 0 when the window is lower than the label.
   EXPECT_EQ(room->getY(), std::max(0, glib_getRootWindowHeight() - room->height())) << "in the top left corner";

   ZbTest::click(room->getRoomChooser());
   RoomFileBrowser* browser = room->getRoomBrowser();
   ASSERT_NE(browser, nullptr) << "down: the list opens";
   room->showRoomList();
   EXPECT_EQ(room->getRoomBrowser(), browser) << "open once";
   EXPECT_EQ(browser->getRows(), 2) << "the room and the new-room entry";
   delete browser;
   EXPECT_EQ(room->getRoomChooser()->getState(), 0) << "the list's closing puts the chooser up";

   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   room->redisplay();
   EXPECT_FALSE(room->isVisible()) << "hidden in the lobby";
}

// What the label and its list look like: painted into a picture as the root window paints,
// then checked by regions. ZB_ROOMS_PICTURE names a file to keep the picture in.
TEST_F(RoomWidgets, LabelAndListDrawWhereTheyStand)
{
   addRoom("other.Room", "Other room");
   RoomLabel::create(nullptr);
   RoomLabel* label = RoomLabel::instance_;
   // Without a root window the size is not above zero, so the picture falls back to 1280 by 720.
   const int w = glib_getRootWindowWidth() > 0 ? glib_getRootWindowWidth() : 1280;
   const int h = glib_getRootWindowHeight() > 0 ? glib_getRootWindowHeight() : 720;
   label->setPos(0, h - label->height());
   label->showRoomList();
   RoomFileBrowser* browser = label->getRoomBrowser();
   ASSERT_NE(browser, nullptr);
   Glib::runTurn(100);
   Zb::Ptr<iRootWindow> window = OS()->windowMgr()->createRootWindow();
   ASSERT_TRUE(window);
   Zb::Ptr<iImageBase> canvas = window->createCompatibleImage(XY<int>(w, h));
   auto host = Zb::dynamicCast<iHostImage>(canvas);
   ASSERT_TRUE(host);
   for (Glob* top : {static_cast<Glob*>(label), static_cast<Glob*>(browser)})
      top->paint(canvas->getPrimitivesRenderer(false), h);
   if (const char* keep = std::getenv("ZB_ROOMS_PICTURE"))
      OS()->imageManager()->saveImage(host, wide(keep), 0);

   const Zb::Ptr<iPixelGuard> pixels = host->lock();
   // Reads one pixel, taking y upwards as the widgets do while the image's rows run downwards:
   // with h at 720, yUp 0 is row 719 and yUp 719 is row 0. The mask drops the top byte, leaving 24
   // bits of colour.
   auto at = [&](int x, int yUp) {
      uint32_t word;
      std::memcpy(
         &word, static_cast<const uint8_t*>(pixels->getPixels()) + size_t(h - 1 - yUp) * pixels->getStride() + size_t(x) * 4, 4);
      return word & 0xFFFFFFu;
   };
   // Counts the different colours on every second pixel in both directions; a detail one pixel
   // wide can fall between the samples.
   auto distinct = [&](int x0, int y0, int x1, int y1) {
      std::vector<uint32_t> seen;
      for (int y = y0; y < y1; y += 2)
         for (int x = x0; x < x1; x += 2)
            if (std::find(seen.begin(), seen.end(), at(x, y)) == seen.end())
               seen.push_back(at(x, y));
      return seen.size();
   };
   const auto items = browser->getRoomList()->getItems();
   ASSERT_EQ(items.size(), 3u);
   EXPECT_GT(distinct(label->getX(), label->getY(), label->getX() + label->width(), label->getY() + label->height()), 3u)
      << "the label's band, its words and its buttons";
   EXPECT_LE(browser->getY() + browser->height(), label->getRoomChooser()->getY()) << "under the chooser";
   for (auto* item : items) {
      SCOPED_TRACE(narrow(item->getRoom().name));
      // The inset of 4 pixels on each side keeps the item's border from adding to the count.
      EXPECT_GT(distinct(item->getX() + 4, item->getY() + 4, item->getX() + item->width() - 4, item->getY() + item->height() - 4),
                2u)
         << "a miniature or a text, not a plain face";
   }
   const NormalisedRGB selection = UifStd::getColourScheme().selectionColour(0);
   // Scales each part from 0..1 to 0..255, rounding by the added half (0.5 gives 127.5, then 128),
   // and packs red, green and blue in the order that at() returns.
   const uint32_t selected =
      (uint32_t(selection.r * 255 + 0.5) << 16) | (uint32_t(selection.g * 255 + 0.5) << 8) | uint32_t(selection.b * 255 + 0.5);
   int currentItems = 0;
   for (auto* item : items) {
      // In the title strip, right of the name.
      const uint32_t face = at(item->getX() + item->width() - 3 * UifStd::getWidgetGap(),
                               item->getY() + item->height() - ScrollableRoomList::RoomItem::calcTitleHeight() / 2);
      // A difference of up to 3 is allowed in red and in green, so 0x40 still matches 0x43 but not
      // 0x44; exact equality would fail on rounding.
      const bool isSelected = std::abs(int(face >> 16) - int(selected >> 16)) <= 3 &&
                              std::abs(int((face >> 8) & 0xFF) - int((selected >> 8) & 0xFF)) <= 3;
      currentItems += isSelected;
   }
   EXPECT_EQ(currentItems, 1) << "only the current room's item shows the selection colour";
}

} // namespace
