/*
 * Drives project tiles as a person would, with clicks, keys, menu choices and title changes, and
 * checks what was stored by reading the project back, or what reached a parent that catches the
 * tile's messages. The second half covers the pictures on the tiles: a request answers at once
 * from the cache or queues a background task, whose completion is cached and handed to the
 * requester. Tests either wait for that completion or hold the queue and run it by hand. The
 * thumbnail manager is shared by the whole process, so its fixture empties it before and after a
 * test.
 */
#include "project/lobby/ProjectTile.h"

#include "LobbyFixture.h"
#include "OS/iFileManager.h"
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Oledb.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/media/ImageConverter.h"
#include "outside/media/ThumbnailRenderTaskQueue.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"
#include "project/card/CustomMetadataBuilderPanel.h"
#include "project/views/ProjectSelection.h"
#include "project/views/ProjectThumbManager.h"
#include "project/views/ProjectViewBase.h"

#include "support/Files.h"
#include "support/ManualRun.h"
#include "support/ScriptedTask.h"
#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <utility>

namespace {

using ZbTest::wide;

class ProjectTileTest : public ZbTest::LobbyFixture
{
protected:
   void TearDown() override
   {
      // A test switches the window arrangement, and menus depend on it, so the preference is put
      // back for the tests that follow.
      prefs().setPreference("UI : Window Arrangement", 0);
      LobbyFixture::TearDown();
   }

   Zb::ProjectSummary makeProject(const char* name)
   {
      Zb::ProjectSummary summary;
      summary.name_ = wide(name);
      EXPECT_TRUE(EditManager::createProject(summary, {}));
      return summary;
   }

   static std::vector<std::string> menuIds(ProjectTile& tile)
   {
      // The menu is built afresh in menu order, and an entry that is greyed gets "(off)" after its
      // id, as in "Rooms(off)". Building it has side effects that tests count on: the tile becomes
      // selected and the remote space is asked for its entries.
      MenuData menu;
      tile.reviewMenu(menu);
      std::vector<std::string> ids;
      for (unsigned short i = 0; i < menu.size(); ++i)
         ids.push_back(std::string(menu.getItem(i).getId().c_str()) + (menu.getItem(i).isEnabled() ? "" : "(off)"));
      return ids;
   }
};

// The custom metadata builder open on the root canvas; null when none is.
CustomMetadataBuilderPanel* openBuilder()
{
   // The walk does not stop at a match, so with several builders open the last one visited would
   // be returned.
   CustomMetadataBuilderPanel* found = nullptr;
   canvas_walk_children(glib_rootcanvas(), [&](Canvas* child) {
      if (auto* panel = dynamic_cast<CustomMetadataBuilderPanel*>(canvas_to_glob(child)))
         found = panel;
   });
   return found;
}

// A yes-or-no field added in the builder, then the builder closed.
void addFieldAndClose(CustomMetadataBuilderPanel* builder)
{
   // The builder takes the kind of field by its displayed label in UTF-8, so the label is looked
   // up from the kind and not written out here.
   builder->addMetadata(NotifyMsg(toUTF8(CustomMetadataBuilderPanel::getDisplayString('b').getString())));
   // Deleting the panel is how it is closed. The changed lists reach the tile through the pending
   // calls, so they are run before returning; the caller's pointer is dead by then.
   delete builder;
   Glib::runPendingCalls();
}

// A parent that keeps the rooms the tiles ask for.
class RoomCatcher : public Glob
{
public:
   RoomCatcher() : Glob(400, 400) {}
   int handleEvent(Event& event) override
   {
      if (event.type_ == eMessageEvent && event.message_ == "LoadRoomMsg") {
         // The cast leaves the selection null if the data is of another kind, which the tests
         // check before using it. Returning 1 marks the message as handled; other events go on to
         // the base class.
         selection = Zb::dynamicCast<ProjectSelection>(event.data_);
         return 1;
      }
      return Glob::handleEvent(event);
   }
   Zb::Ptr<ProjectSelection> selection;
};

Zb::Ptr<iHostImage> solidImage(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
   Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(XY<int>(w, h));
   Zb::Ptr<iPixelGuard> pixels = image->lock();
   for (int y = 0; y < h; ++y) {
      // Rows are found by the stride in bytes, since a row may be longer than its pixels. A pixel
      // is four bytes in the order blue, green, red, alpha, and alpha is fully opaque.
      auto* row = static_cast<uint8_t*>(pixels->getPixels()) + y * pixels->getStride();
      for (int x = 0; x < w; ++x) {
         row[4 * x] = b;
         row[4 * x + 1] = g;
         row[4 * x + 2] = r;
         row[4 * x + 3] = 255;
      }
   }
   return image;
}

TEST_F(ProjectTileTest, SizeRulesKeepTheSixteenByNinePicture)
{
   // Indent 8, row 22: the title is 46 high (a row between the frames) and the border 16.
   struct Case
   {
      unsigned short width;
      unsigned short height;
   } cases[] = {{364, 186 + 46 + 16}, {320, 162 + 46 + 16}, {100, 38 + 46 + 16}};
   EXPECT_EQ(ProjectTile::calcTitleHeight(), 46);
   EXPECT_EQ(ProjectTile::calcBorderSize(), 16);
   for (const Case& c : cases) {
      // For a width of 364 the borders take 16 on either side and leave 332; 332 * 9 / 16 is 186
      // when rounded down, and 46 for the title and 16 for the border make 248.
      EXPECT_EQ(ProjectTile::calcHeight(c.width), c.height) << "width " << c.width;
      // Back again loses at most the remainders of the two integer divisions.
      EXPECT_LE(c.width - ProjectTile::calcWidth(c.height), 2) << "width " << c.width;
   }
   Zb::ProjectSummary summary = makeProject("Sizes");
   ProjectTile tile(ProjectTile::InitArgs(summary, 364, ProjectTile::calcHeight(364)));
   const Zb::Rectangle<int> picture = tile.pictureRect();
   EXPECT_EQ(picture.x0, 16);
   EXPECT_EQ(picture.x1, 348);
   EXPECT_EQ(picture.y1 - picture.y0, 186);
}

TEST_F(ProjectTileTest, BlankTileIsInactiveWithoutMenuOrTooltip)
{
   // An invalid cookie makes a tile that stands for no project: it keeps its title flag but offers
   // nothing to act on.
   Zb::ProjectSummary blank{Cookie("I0000000")};
   ProjectTile tile(ProjectTile::InitArgs(blank, 200, 150));
   EXPECT_FALSE(tile.isActive());
   EXPECT_EQ(tile.widgetFlags(), ProjectTile::eTitle);
   EXPECT_TRUE(tile.contextString(0, 0).empty());
   EXPECT_TRUE(menuIds(tile).empty());
   EXPECT_EQ(tile.idstring(), "ProjectItem");
   EXPECT_EQ(tile.handleMessageEvent("DestroyProjectMsg", nullptr), 1) << "handled, though nothing is deleted";
}

TEST_F(ProjectTileTest, ARightClickOrTheMenuButtonOpensTheTilesMenu)
{
   const Zb::ProjectSummary summary = makeProject("Menu");
   struct Case
   {
      const char* what;
      Zb::ProjectSummary summary;
      uint32_t event;
      bool onButton;
      bool opens;
   };
   const Case cases[] = {
      {"right click", summary, eMouseRightPress, false, true},
      {"click on the menu button", summary, eMouseLeftPress, true, true},
      {"click on the picture", summary, eMouseLeftPress, false, false},
      {"right click on a blank tile", Zb::ProjectSummary(Cookie("I0000000")), eMouseRightPress, false, false},
   };
   for (const Case& c : cases) {
      ProjectTile tile(ProjectTile::InitArgs(c.summary, 200, 150));
      Event event(c.event);
      // The point for the button lies one pixel inside its corner; (100, 100) is on the picture.
      // The root position differs from the local one, as it would for a tile inside a window.
      event.mouse_.local = c.onButton ? XY<int>(tile.menuButtonRect().x0 + 1, tile.menuButtonRect().y0 + 1) : XY<int>(100, 100);
      event.mouse_.root = XY<int>(300, 400);
      Event move(eMouseMove);
      move.mouse_.local = event.mouse_.local;
      tile.handleEvent(move); // the pointer in the tile shows the menu button
      tile.handleEvent(event);
      auto* menu = dynamic_cast<Menu*>(tile.getOpenMenu());
      EXPECT_EQ(menu != nullptr, c.opens) << c.what;
      if (!menu)
         continue;
      // The open menu must have as many entries as one built now from the same tile, which shows
      // that both come from reviewMenu.
      EXPECT_EQ(menu->getMenuData().size(), MenuData([&] {
                   MenuData d;
                   tile.reviewMenu(d);
                   return d;
                }()).size())
         << c.what;
      // Choosing "Delete" asks before deleting, as the tile's menu entry does.
      const unsigned short destroy = menu->getMenuData().findItemById("DestroyProjectMsg");
      ASSERT_NE(destroy, MenuData::kNoItem) << c.what;
      // Counting before and after makes the check independent of warnings that were already there.
      const size_t before = warnings().size();
      tile.chooseMenuItem(menu->getMenuData().getItem(destroy));
      EXPECT_EQ(warnings().size(), before + 1) << c.what << ": deleting asks first";
      for (Warn* warn : warnings())
         delete warn;
   }
}

// Tests run with no desktop, where no file browser can be started: "Show in file browser"
// tells the person where the project's folder is, not only the log.
TEST_F(ProjectTileTest, ShowInFileBrowserWithNoFileBrowserTellsThePersonWhereTheFolderIs)
{
   const Zb::ProjectSummary summary = makeProject("Shown");
   ProjectTile tile(ProjectTile::InitArgs(summary, 200, 150));
   // Emptied after the tile is made, so that the messages counted below come from the reveal
   // alone.
   Journal::clear();
   tile.revealProjectLocation(NotifyMsg());
   Glib::runPendingCalls();
   std::vector<std::string> messages;
   // rfind with position 0 matches at the start of the line only, so a line that merely mentions
   // makeMessage further on is not counted.
   for (const std::string& line : Journal::lines())
      if (line.rfind("makeMessage", 0) == 0)
         messages.push_back(line);
   ASSERT_EQ(messages.size(), 1u) << "a log line alone tells the person nothing";
   const std::string folder = ZbTest::narrow(getProjectDirectory(summary.cookie_, LightweightString<wchar_t>()));
   EXPECT_NE(messages.front().find(folder), std::string::npos) << messages.front();
}

TEST_F(ProjectTileTest, FlagsFollowReadOnlyAndAvailability)
{
   Zb::ProjectSummary writable = makeProject("Writable");
   Zb::ProjectSummary readOnly = makeProject("ReadOnly");
   // The flag is set on the summary in memory after the project was stored, so the tile has to go
   // by the summary it is given. The same holds for the unavailable one below.
   readOnly.readOnly_ = true;
   Zb::ProjectSummary offline = makeProject("Offline");
   offline.unavailable_ = true;
   // In bits, 192 is 128 + 64 and 160 is 128 + 32: a read-only project trades 64 for 32 and keeps
   // 128, while an unavailable one is left with 32 alone.
   EXPECT_EQ(ProjectTile(ProjectTile::InitArgs(writable, 200, 150)).widgetFlags(), 192);
   EXPECT_EQ(ProjectTile(ProjectTile::InitArgs(readOnly, 200, 150)).widgetFlags(), 160);
   ProjectTile off(ProjectTile::InitArgs(offline, 200, 150));
   EXPECT_EQ(off.widgetFlags(), 32);
   EXPECT_FALSE(off.isActive());
   EXPECT_TRUE(menuIds(off).empty());
   ProjectTile tile(ProjectTile::InitArgs(writable, 200, 150));
   EXPECT_FALSE(tile.isMenuButtonShown()) << "shown only while the pointer is inside";
   EXPECT_EQ(tile.getStatusLabel(), nullptr);
}

TEST_F(ProjectTileTest, TooltipListsTheDetailsThatAreSet)
{
   Zb::ProjectSummary summary = makeProject("Tips");
   // Zero times count as not set and get no line. With those out of the way the text can be
   // compared whole: the name, then the owner, and no line break at the end.
   summary.created_ = 0;
   summary.lastUsed_ = 0;
   summary.ownerName_ = wide("ann");
   ProjectTile tile(ProjectTile::InitArgs(summary, 200, 150));
   const std::string expected = ZbTest::narrow(resourceStrW(10668)) + ": Tips\n" + ZbTest::narrow(resourceStrW(11414)) + ": ann";
   EXPECT_EQ(ZbTest::narrow(tile.contextString(0, 0)), expected);
}

TEST_F(ProjectTileTest, MenuHasRoomsOnlyForFloatingWindows)
{
   Zb::ProjectSummary summary = makeProject("Menus");
   ProjectTile tile(ProjectTile::InitArgs(summary, 200, 150));
   const std::vector<std::string> floating = menuIds(tile);
   ASSERT_GE(floating.size(), 2u);
   EXPECT_EQ(floating[0], "Rooms(off)");
   EXPECT_EQ(floating[1], "NewRoom");
   EXPECT_EQ(floating.back(), "DestroyProjectMsg");
   EXPECT_TRUE(tile.getState()) << "the menu selects its tile";

   // The same tile is used again after the switch, so this also shows that the menu is built at
   // each opening and not kept from the first.
   UifStd::instance()->setWindowArrangement(UifStd::eFixed);
   const std::vector<std::string> fixed = menuIds(tile);
   EXPECT_EQ(std::count(fixed.begin(), fixed.end(), "NewRoom"), 0);
   EXPECT_EQ(fixed.front(), "RestoreEditsMsg");
   // One request for each of the two menus built above.
   EXPECT_EQ(Journal::count("RemoteProjectSpaceMenuItems::getMenuItemsForProjects"), 2u)
      << "the remote space is asked for its entries at each opening";

   tile.chooseMenuItem(MenuItem(UIString(L"restore"), "RestoreEditsMsg"));
   EXPECT_EQ(Journal::lines().back(), "GlobManager::createModal(EditRecoveryPanel)") << "a modal recovery panel";
   EXPECT_EQ(Journal::count("EditRecoveryPanel"), 1u);
}

TEST_F(ProjectTileTest, RoomMenuGreysOnlyRoomsAnotherUserHolds)
{
   Zb::ProjectSummary summary = makeProject("Held");
   const std::string rooms = ZbTest::narrow(getRoomsDir(summary.cookie_));
   const std::string me = ZbTest::narrow(iProjectShare::instance()->getCurrentUserName());
   const struct
   {
      const char* file;
      const char* occupant;
      // A room nobody holds and a room the current user holds stay enabled; the one held by bea is
      // greyed. A null occupant stands for the current user, whose name is known only at run time.
      bool enabled;
   } cases[] = {{"A.Room", "", true}, {"B.Room", "bea", false}, {"C.Room", nullptr, true}};
   for (const auto& c : cases) {
      ZbTest::writeFile(rooms + c.file, std::string("{\nVERSION=1\nNAME=") + c.file + "\n}\n");
      LocalProjectShare::setRoomUser(wide(rooms + c.file), wide(c.occupant ? c.occupant : me.c_str()));
   }
   ProjectTile tile(ProjectTile::InitArgs(summary, 200, 150));
   const std::vector<std::string> ids = menuIds(tile);
   for (const auto& c : cases) {
      // The entry's id carries the room file's full path after "Room:", which is also how a chosen
      // room is found again.
      const std::string id = "Room:" + rooms + c.file;
      EXPECT_EQ(std::count(ids.begin(), ids.end(), c.enabled ? id : id + "(off)"), 1) << c.file;
      // Marks belong to the room file's path and not to the tile, so they are cleared one by one
      // here.
      LocalProjectShare::setRoomUser(wide(rooms + c.file), {});
   }
}

TEST_F(ProjectTileTest, NewRoomReachesTheParentWithTheProject)
{
   Zb::ProjectSummary summary = makeProject("Rooms");
   auto* parent = new RoomCatcher;
   ProjectTile::InitArgs args(summary, 200, 150);
   // The tile sends its room requests to its parent, so the parent must be set before the tile is
   // made.
   args.parent = parent;
   auto* tile = new ProjectTile(args);
   tile->chooseMenuItem(MenuItem(UIString(L"new"), "NewRoom"));
   ASSERT_TRUE(parent->selection);
   EXPECT_TRUE(parent->selection->newRoom_);
   EXPECT_EQ(parent->selection->summary_.cookie_, summary.cookie_);
   EXPECT_TRUE(parent->selection->roomPath_.empty());
   // The path is whatever follows "Room:" in the id; the file need not exist for the request to be
   // sent. The catcher keeps the latest selection, so this one replaces the request for a new
   // room.
   tile->chooseMenuItem(MenuItem(UIString(L"r"), "Room:/rooms/a.Room"));
   EXPECT_FALSE(parent->selection->newRoom_);
   EXPECT_EQ(ZbTest::narrow(parent->selection->roomPath_), "/rooms/a.Room");
   // Only the parent is deleted; the tile was made as its child and is left to it.
   delete parent;
}

TEST_F(ProjectTileTest, RenamingSavesTheNameAndRefusesAnEmptyOne)
{
   Zb::ProjectSummary summary = makeProject("Before");
   ProjectTile tile(ProjectTile::InitArgs(summary, 200, 150));
   tile.handleTitleChange(wide("After"));
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(summary.cookie_, {}).name_), "After");
   // An empty name is turned down before anything changes: both the stored project and the tile's
   // own summary keep "After".
   tile.handleTitleChange(wide(""));
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(summary.cookie_, {}).name_), "After");
   EXPECT_EQ(ZbTest::narrow(tile.getSummary().name_), "After");
}

// A parent that keeps the renamed summaries its tiles send.
class RenameCatcher : public Glob
{
public:
   RenameCatcher() : Glob(400, 400) {}
   int handleEvent(Event& event) override
   {
      if (event.type_ == eMessageEvent && event.message_ == ProjectTile::renamedMsg) {
         // Names are kept in the order they arrive, so a rename told twice would show as two
         // entries and not pass for one.
         if (const auto* summary = dynamic_cast<const Zb::ProjectSummary*>(event.data_.get()))
            heard.push_back(ZbTest::narrow(summary->name_));
         return 1;
      }
      return Glob::handleEvent(event);
   }
   std::vector<std::string> heard;
};

TEST_F(ProjectTileTest, ARenameIsShownAndToldToTheParentOnlyOnceTheProjectHasIt)
{
   const struct
   {
      const char* what;
      bool folderGone;
      const char* shown;
      std::vector<std::string> heard;
   } rows[] = {
      {"stored", false, "After", {"After"}},
      {"the project's folder gone: nothing to write to", true, "Before", {}},
   };
   for (const auto& row : rows) {
      const Zb::ProjectSummary summary = makeProject("Before");
      // With the folder gone the store fails, so the tile must go on showing the old name in its
      // summary and its label, and its parent must hear nothing.
      if (row.folderGone)
         std::filesystem::remove_all(ZbTest::narrow(getProjectDirectory(summary.cookie_, {})));
      auto* parent = new RenameCatcher;
      ProjectTile::InitArgs args(summary, 300, 200);
      args.parent = parent;
      auto* tile = new ProjectTile(args);
      tile->handleTitleChange(wide("After"));
      EXPECT_EQ(ZbTest::narrow(tile->getSummary().name_), row.shown) << row.what;
      EXPECT_EQ(ZbTest::narrow(tile->getLabel().getString()), row.shown) << row.what;
      EXPECT_EQ(parent->heard, row.heard) << row.what;
      delete parent;
   }
}

TEST_F(ProjectTileTest, ARenameOrNewFieldsFromTheListsSummaryChangeThatAndNothingElse)
{
   const auto field = [](const wchar_t* name, const char* internal) {
      return LogAttribute(UIString(name), internal, 'u', 3, 0, LogAttribute::eType(10001));
   };
   Zb::ProjectSummary made;
   made.name_ = wide("Before");
   made.description_ = wide("first words");
   made.assetMetadata_ = {field(L"Reel", "reel"), field(L"Scene", "scene")};
   made.markerMetadata_ = {field(L"Note", "note"), field(L"Take", "take")};
   ASSERT_TRUE(EditManager::createProject(made, {}));
   // The grid's summary: what the project list reads, without the custom fields.
   const ProjectList list(wide(space_), ProjectList::eNameAscending, 0);
   // The fixture's space holds just the project made above, so the first entry can be taken
   // without a search.
   ASSERT_EQ(list.size(), 1u);
   const Zb::ProjectSummary listed = list[0];
   // Changed on the card after the list was read.
   Zb::ProjectSummary later = EditManager::getProjectSummary(made.cookie_, {});
   // From here the list's summary is out of date. A tile that wrote its whole summary back would
   // restore "first words" and fail below.
   later.description_ = wide("later words");
   ASSERT_TRUE(EditManager::updateProject(later, {}));

   Zb::Ptr<Zb::ProjectSummary> oneField(new Zb::ProjectSummary(listed));
   // The builder hands back both lists.
   oneField->assetMetadata_ = {field(L"Reel", "reel")};
   oneField->markerMetadata_ = made.markerMetadata_;
   const struct
   {
      const char* what;
      std::function<void(ProjectTile&)> change;
      const char* name;
      size_t assetFields;
   } rows[] = {
      {"a rename", [](ProjectTile& tile) { tile.handleTitleChange(wide("After")); }, "After", 2},
      {"new asset fields", [&](ProjectTile& tile) { tile.setCustomMetadata(NotifyMsg(Zb::Ptr<iObject>(oneField))); }, "After",
       1},
   };
   // The rows run in order on one project. The second tile is made from the list's summary, which
   // still says "Before", yet the stored name must stay "After" when its fields are saved.
   for (const auto& row : rows) {
      ProjectTile tile(ProjectTile::InitArgs(listed, 300, 200));
      row.change(tile);
      const Zb::ProjectSummary stored = EditManager::getProjectSummary(made.cookie_, {});
      EXPECT_EQ(ZbTest::narrow(stored.name_), row.name) << row.what;
      EXPECT_EQ(ZbTest::narrow(stored.description_), "later words") << row.what;
      EXPECT_EQ(stored.created_, later.created_) << row.what;
      EXPECT_EQ(stored.lastUsed_, later.lastUsed_) << row.what;
      EXPECT_EQ(stored.assetMetadata_.size(), row.assetFields) << row.what;
      EXPECT_EQ(stored.markerMetadata_.size(), 2u) << row.what;
   }
}

// A left click (press and release) at a point of the tile, own coordinates.
void clickTile(ProjectTile& tile, XY<int> at)
{
   // Press and release are both sent, at the same point, so the tile sees a whole click whichever
   // of the two it acts on.
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease)}) {
      Event event(type);
      event.mouse_.local = at;
      event.mouse_.root = at;
      tile.handleEvent(event);
   }
}

TEST_F(ProjectTileTest, AClickOnTheSelectedTilesNameOpensItsTitleForEditing)
{
   Zb::ProjectSummary writable = makeProject("Name");
   Zb::ProjectSummary readOnly = makeProject("Fixed");
   readOnly.readOnly_ = true;
   const struct
   {
      const char* what;
      Zb::ProjectSummary summary;
      bool selected;
      bool onName;
      bool edits;
   } rows[] = {
      {"the selected tile's name", writable, true, true, true},
      {"the name of a tile not yet selected: the click selects it", writable, false, true, false},
      {"the selected tile's picture", writable, true, false, false},
      {"a read-only project's name", readOnly, true, true, false},
   };
   for (const auto& row : rows) {
      ProjectTile tile(ProjectTile::InitArgs(row.summary, 300, 200));
      tile.setState(row.selected);
      // Heights count from the bottom, where the title is: 46 / 2 is 23, inside the name's row,
      // which runs from 16 to 38. The other point is well up in the picture.
      clickTile(tile, row.onName ? XY<int>(20, ProjectTile::calcTitleHeight() / 2) : XY<int>(150, 150));
      TextBox* box = tile.getTitleEditor();
      EXPECT_EQ(box != nullptr, row.edits) << row.what;
      if (!box)
         continue;
      // The editor opens with the current name in it and with the keyboard focus, so that typing
      // needs no second click.
      EXPECT_EQ(ZbTest::narrow(box->getString()), "Name") << row.what;
      EXPECT_TRUE(box->hasKbdFocus()) << row.what << ": typing goes to the title";
   }
}

TEST_F(ProjectTileTest, TheNamesRowLiesBetweenTheFramesAndThePictureWithTheMenuButtonBesideTheName)
{
   const Zb::ProjectSummary summary = makeProject("Row");
   const int indent = UifStd::getIndentWidth();
   // Two widths are tried because the room left for the name beside the button changes with the
   // tile's width.
   for (const unsigned short width : {364, 200}) {
      ProjectTile tile(ProjectTile::InitArgs(summary, width, ProjectTile::calcHeight(width)));
      // Bottom-up: above the tile's two frames, below the frame round the picture.
      const int rowBottom = 2 * indent;
      // pictureRect counts from the top, while the button and the name's box count from the
      // bottom, so its lower edge is turned round here. At width 364 that is 248 - 202 - 8 = 38,
      // and 38 - 16 leaves exactly one row of 22.
      const int rowTop = tile.height() - tile.pictureRect().y1 - indent;
      EXPECT_GE(rowTop - rowBottom, UifStd::getRowHeight()) << "a whole row for the name";
      const Zb::Rectangle<int> button = tile.menuButtonRect();
      EXPECT_GE(button.y0, rowBottom);
      EXPECT_LE(button.y1, rowTop);
      EXPECT_LE(button.x1, tile.width() - 2 * indent) << "inside the frames";
      TextBox* box = tile.beginRename();
      ASSERT_NE(box, nullptr);
      EXPECT_GE(box->xpos(), 2 * indent);
      EXPECT_GE(box->ypos(), rowBottom);
      EXPECT_LE(box->ypos() + box->height(), rowTop);
      EXPECT_LE(box->xpos() + box->width(), button.x0) << "the name's box leaves the menu button free";
   }
}

TEST_F(ProjectTileTest, ReturnInTheTitleRenamesEscapeKeepsTheNameAndTheCustomFieldsStay)
{
   const Zb::ProjectSummary made = makeProject("Before");
   const std::wstring folder = getProjectDirectory(made.cookie_, {}).c_str();
   // The field file is written straight into the project, so that it exists on disk while the
   // tile's summary knows nothing of it.
   ASSERT_TRUE(LogAttribute::save((folder + L"CustomAssetMetadata.json").c_str(),
                                  {LogAttribute(LogAttribute::eType(1001), UIString(L"Reel"), "reel")}));
   // As the grid has it: the summary file alone, without the custom fields.
   Zb::ProjectSummary listed = made;
   listed.assetMetadata_.clear();
   listed.markerMetadata_.clear();
   const struct
   {
      const char* what;
      uint32_t key;
      const char* name;
   } rows[] = {
      {"Escape", 27, "Before"},
      {"Return", 13, "After"},
   };
   for (const auto& row : rows) {
      ProjectTile tile(ProjectTile::InitArgs(listed, 300, 200));
      TextBox* box = tile.beginRename();
      ASSERT_NE(box, nullptr) << row.what;
      box->setString(UIString(wide("After")));
      Event key(eKeyPress);
      key.keyboard_.key = row.key;
      // The key is dispatched and not handed to the box, so it arrives by way of the keyboard
      // focus, as typing would.
      Glob::dispatch(key);
      // The box is still on the stack of its own key handling when editing ends, so its removal
      // may be left to the pending calls. After them only its address may be used, as the pointer
      // check does.
      Glib::runPendingCalls();
      EXPECT_EQ(tile.getTitleEditor(), nullptr) << row.what << " ends the editing";
      EXPECT_FALSE(is_good_glob_ptr(box)) << row.what;
      EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(made.cookie_, {}).name_), row.name) << row.what;
      EXPECT_EQ(LogAttribute::load((folder + L"CustomAssetMetadata.json").c_str()).size(), 1u)
         << row.what << ": a rename keeps the project's custom fields";
   }
}

TEST_F(ProjectTileTest, CustomFieldsAreEditedInTheBuilderAndStoredOnlyWhenChangedByAUserWhoMay)
{
   const Zb::ProjectSummary summary = makeProject("Fields");
   const std::wstring assetFile =
      std::wstring(getProjectDirectory(summary.cookie_, {}).c_str()) + L"CustomAssetMetadata.json";
   // Reads the file anew at each call, so the counts tell what is on disk and not what a tile or a
   // builder holds.
   const auto storedFields = [&] { return LogAttribute::load(assetFile.c_str()).size(); };

   ProjectTile tile(ProjectTile::InitArgs(summary, 200, 150));
   tile.chooseMenuItem(MenuItem(UIString(L"fields"), "ShowCustomMetadata"));
   CustomMetadataBuilderPanel* builder = openBuilder();
   ASSERT_NE(builder, nullptr) << "the menu entry opens the builder";
   EXPECT_EQ(Journal::lines().back(), "GlobManager::createModal(CustomMetadataBuilderPanel)");
   EXPECT_EQ(builder->getSummary().cookie_, summary.cookie_) << "on the tile's project";
   addFieldAndClose(builder);
   EXPECT_EQ(storedFields(), 1u) << "a changed list is stored in the project";

   // A tile that has not seen the fields reads them from the project's files; closing
   // without a change stores nothing, not even the tile's older name.
   ProjectTile stale(ProjectTile::InitArgs(summary, 200, 150));
   stale.showCustomMetadata(NotifyMsg());
   builder = openBuilder();
   ASSERT_NE(builder, nullptr);
   EXPECT_EQ(builder->getSummary().assetMetadata_.size(), 1u);
   Zb::ProjectSummary renamed = EditManager::getProjectSummary(summary.cookie_, {});
   renamed.name_ = wide("Renamed");
   renamed.assetMetadata_ = builder->getSummary().assetMetadata_; // the engine's summary comes without them
   // The project is renamed while the builder is open. If closing it unchanged stored anything,
   // the tile's older "Fields" would replace "Renamed".
   ASSERT_TRUE(EditManager::updateProject(renamed, {}));
   delete builder;
   Glib::runPendingCalls();
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(summary.cookie_, {}).name_), "Renamed");

   // A user who may not change the project changes no fields.
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   // The builder still opens for a user without the right to modify; the refusal comes when the
   // change would be stored. A stored change would have made it two fields.
   script.canModifyProject = false;
   ProjectTile refused(ProjectTile::InitArgs(summary, 200, 150));
   refused.showCustomMetadata(NotifyMsg());
   ASSERT_NE(openBuilder(), nullptr);
   addFieldAndClose(openBuilder());
   EXPECT_EQ(storedFields(), 1u) << "refused";
}

class ThumbnailTest : public ProjectTileTest
{
protected:
   void SetUp() override
   {
      ProjectTileTest::SetUp();
      // Cached entries, failures included, outlive a test, so a leftover one could answer a
      // request that should go to the background.
      ProjectThumbManager::instance().clear();
   }
   void TearDown() override
   {
      // Abort comes before clear: it waits for a running task, so no late completion can put an
      // entry back into the emptied cache.
      ProjectThumbManager::instance().abort();
      ProjectThumbManager::instance().clear();
      ProjectTileTest::TearDown();
   }
};

// A requester that keeps the last completion it heard.
class Completion : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg& message) override
   {
      // The data is set before the flag. A thread that sees the flag set can then read the data,
      // which is why waiting tests look at the flag first.
      data = message.getData<ProjectThumbTask::CompletionData>();
      done = true;
      return 0;
   }
   std::atomic<bool> done{false};
   // The completion data refers back to its requester through its payload, so holding it here
   // forms a ring that reference counting cannot free. Tests break the ring by clearing this when
   // they are done.
   Zb::Ptr<ProjectThumbTask::CompletionData> data;
};

TEST_F(ThumbnailTest, StoredPictureIsScaledAndCachedWithoutTouchingTheFile)
{
   Zb::ProjectSummary summary = makeProject("Pictured");
   const LightweightString<wchar_t> path = ProjectThumbManager::thumbnailPath(summary.cookie_);
   // The folder for the picture is made first, because saving does not have it yet in a new
   // project.
   OS()->fileMgr()->createDirectory(ProjectViewBase::getUIStateFolder(summary.cookie_));
   ASSERT_TRUE(OS()->imageManager()->saveImage(solidImage(96, 54, 0, 0, 255), path, 0));
   // The bytes are kept to show later that making the 32 by 18 version left the stored 96 by 54
   // picture alone.
   const std::string before = ZbTest::readFile(ZbTest::narrow(path));

   ProjectThumbManager& thumbs = ProjectThumbManager::instance();
   Zb::Ptr<Completion> completion(new Completion);
   // A null result means that the picture is not at hand and the requester will be told later; the
   // same request further down gets the image back directly.
   EXPECT_FALSE(thumbs.requestThumb(summary.cookie_, XY<int>(32, 18), completion)) << "made in the background";
   ASSERT_TRUE(ZbTest::waitFor([&] { return completion->done.load(); }));
   ASSERT_TRUE(completion->data && completion->data->image_);
   EXPECT_EQ(completion->data->image_->getSize().x, 32);
   EXPECT_EQ(completion->data->image_->getSize().y, 18);
   EXPECT_EQ(ZbTest::readFile(ZbTest::narrow(path)), before);
   EXPECT_TRUE(thumbs.isThumbCached(summary.cookie_));
   EXPECT_TRUE(thumbs.requestThumb(summary.cookie_, XY<int>(32, 18), completion)) << "from the cache";
   completion->data = nullptr; // the completion's payload is the requester itself
}

TEST_F(ThumbnailTest, FailureIsCachedAndNothingIsWritten)
{
   Zb::ProjectSummary summary = makeProject("Bare");
   ProjectThumbManager& thumbs = ProjectThumbManager::instance();
   Zb::Ptr<Completion> completion(new Completion);
   EXPECT_FALSE(thumbs.requestThumb(summary.cookie_, XY<int>(32, 18), completion));
   ASSERT_TRUE(ZbTest::waitFor([&] { return completion->done.load(); }));
   ASSERT_TRUE(completion->data);
   EXPECT_FALSE(completion->data->image_);
   // A failure is cached as an entry without an image, so being cached does not mean that there is
   // a picture to show.
   EXPECT_TRUE(thumbs.isThumbCached(summary.cookie_)) << "a project without a picture is not tried again";
   EXPECT_FALSE(OS()->fileMgr()->fileExists(ProjectThumbManager::thumbnailPath(summary.cookie_)));
   completion->data = nullptr; // the completion's payload is the requester itself
}

TEST_F(ThumbnailTest, AddThumbStoresAndReplacesButIgnoresTheCurrentProjectCookie)
{
   Zb::ProjectSummary summary = makeProject("Added");
   ProjectThumbManager& thumbs = ProjectThumbManager::instance();
   // Both stand for the current project, here the lobby, which keeps no picture.
   for (const Cookie& current : {Cookie("I0000000"), Cookie()}) {
      thumbs.addThumb(current, solidImage(8, 8, 1, 2, 3));
      EXPECT_FALSE(thumbs.isThumbCached(current)) << current.asString().c_str();
      EXPECT_FALSE(OS()->fileMgr()->fileExists(ProjectThumbManager::thumbnailPath(EditManager::lobbyCookie())))
         << "'" << current.asString().c_str() << "' wrote the lobby's picture";
   }
   // A null image is ignored altogether: unlike a failed task, it leaves no entry that would stop
   // a later request.
   thumbs.addThumb(summary.cookie_, Zb::Ptr<iHostImage>());
   EXPECT_FALSE(thumbs.isThumbCached(summary.cookie_));
   const Zb::Ptr<iHostImage> image = solidImage(48, 27, 10, 20, 30);
   thumbs.addThumb(summary.cookie_, image);
   EXPECT_TRUE(OS()->fileMgr()->fileExists(ProjectThumbManager::thumbnailPath(summary.cookie_)));
   // A stored image is handed back as the very same object, even though a size of 1 by 1 is asked
   // for. The cache does not scale what it holds.
   EXPECT_EQ(thumbs.requestThumb(summary.cookie_, XY<int>(1, 1), {}).get(), image.get());
}

TEST_F(ThumbnailTest, ACompletionKeepsAnEntryStoredMeanwhileAndStillTellsItsRequester)
{
   Zb::ProjectSummary summary = makeProject("Raced");
   ProjectThumbManager& thumbs = ProjectThumbManager::instance();
   const Zb::Ptr<iHostImage> stored = solidImage(48, 27, 10, 20, 30);
   thumbs.addThumb(summary.cookie_, stored);
   Zb::Ptr<Completion> requester(new Completion);
   Zb::Ptr<ProjectThumbTask::CompletionData> data(new ProjectThumbTask::CompletionData);
   data->cookie_ = summary.cookie_;
   data->image_ = solidImage(8, 8, 1, 2, 3);
   data->payload_ = requester;
   // The completion is delivered by hand, with an image of another size, which gives the order of
   // events a race would produce without depending on timing.
   thumbs.handleRenderCompletion(NotifyMsg(Zb::Ptr<iObject>(data)));
   EXPECT_EQ(thumbs.requestThumb(summary.cookie_, XY<int>(1, 1), {}).get(), stored.get()) << "the stored entry stays";
   EXPECT_TRUE(requester->done.load());
   // Both links of the ring between requester and data are cut, so that the two can be freed.
   data->payload_ = nullptr;
   requester->data = nullptr;
}

TEST_F(ThumbnailTest, AbortReturnsOnlyAfterTheRunningTaskHasEnded)
{
   // A task that runs until the test lets it end.
   Zb::Ptr<ZbTest::ScriptedTask> held(new ZbTest::ScriptedTask("Held"));
   // Held before it is queued, as the task could otherwise run to its end before abort is called.
   held->hold();
   ThumbnailRenderTaskQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(held), true);
   // The task must be under way first: one that has not started would be dropped and there would
   // be nothing to wait for.
   ASSERT_TRUE(ZbTest::waitFor([&] { return held->started(); }));
   std::atomic<bool> aborting{false};
   bool endedFirst = false;
   // Abort blocks until the task ends, so it runs on a thread of its own while this one stays free
   // to let the task go. Called here, it would never return.
   std::thread abort([&] {
      aborting = true;
      ProjectThumbManager::instance().abort();
      // Read right after abort returns, which is the moment the promise is about. A plain bool is
      // enough, since the test reads it after the join.
      endedFirst = held->ended();
   });
   ASSERT_TRUE(ZbTest::waitFor([&] { return aborting.load(); }));
   held->letGo();
   abort.join();
   EXPECT_TRUE(endedFirst) << "abort waited for the task under way";
}

TEST_F(ThumbnailTest, ATileAsksOnceUntilThePictureArrives)
{
   Zb::ProjectSummary summary = makeProject("Waiting");
   ThumbnailRenderTaskQueue* queue = ThumbnailRenderTaskQueue::instance();
   // Keeps the queue from starting tasks by itself, so the number queued can be counted without a
   // race.
   const ZbTest::ManualRun manual(queue);
   ProjectTile tile(ProjectTile::InitArgs(summary, 200, ProjectTile::calcHeight(200)));
   tile.drawBackground();
   tile.drawBackground();
   EXPECT_EQ(queue->getQueuedTasks().size(), 1u) << "redraws do not queue again";
   queue->runQueuedTasks();
   // The project has no picture and no edits, so what is cached here is the failure, which ends
   // the tile's asking just as a picture would.
   EXPECT_TRUE(ProjectThumbManager::instance().isThumbCached(summary.cookie_));
}

TEST_F(ThumbnailTest, AbortDropsTasksNotStarted)
{
   Zb::ProjectSummary summary = makeProject("Dropped");
   ThumbnailRenderTaskQueue* queue = ThumbnailRenderTaskQueue::instance();
   const ZbTest::ManualRun manual(queue);
   Zb::Ptr<Completion> completion(new Completion);
   ProjectThumbManager::instance().requestThumb(summary.cookie_, XY<int>(32, 18), completion);
   // With the queue held, the task is certain not to have started, so abort drops it instead of
   // waiting.
   ProjectThumbManager::instance().abort();
   EXPECT_TRUE(queue->empty());
   EXPECT_FALSE(completion->done.load()) << "a dropped task does not complete for its requester";
}

// The render path: an object table of records (type, flags, cookie) and edit files of a
// video size each; the still shows which edit was rendered by its size.
TEST_F(ThumbnailTest, RenderPathTriesFlaggedEditsThenSequencesAndCachesFailures)
{
   struct Record
   {
      const char* type;
      const char* flags;
      Cookie cookie;
   };
   struct EditFile
   {
      Cookie cookie;
      // Widths differ within a case, so the width of the still is enough to tell which file it
      // came from.
      int width;
      std::vector<Cookie> events;
   };
   const Cookie edit('E', 1), other('E', 2), seq('E', 3), seq2('E', 4);
   // Two kinds that must be passed over although a file exists for them: a clip with 647 in the
   // upper half of its number, and a cookie of type E where a clip is wanted.
   const Cookie clip('V', 5), passed('V', (uint64_t(647) << 32) | 6), notVideo('E', 7);
   struct Case
   {
      const char* name;
      std::vector<Record> table;
      std::vector<EditFile> files;
      // In the first case the entry flagged "1" is not followed, though its file is readable. The
      // edit flagged "2" lists three events; the first two are passed over and the third gives 32,
      // not the edit's own 99. In the third case the sequence comes first in the table, yet the
      // flagged edit's clip still wins with 32 over 16.
      int width; // of the still made; 0 none
   } cases[] = {
      {"flagged edit, first usable clip",
       {{"clip", "1", other}, {"clip", "2", edit}},
       {{other, 64, {}}, {edit, 99, {notVideo, passed, clip}}, {passed, 48, {}}, {clip, 32, {}}, {notVideo, 80, {}}},
       32},
      {"unreadable flagged edit: first sequence that renders",
       {{"sequence", "", seq}, {"clip", "2", edit}, {"sequence", "", seq2}},
       {{seq2, 16, {}}},
       16},
      {"sequences only after every flagged edit failed",
       {{"sequence", "", seq2}, {"clip", "2", edit}},
       {{seq2, 16, {}}, {edit, 99, {clip}}, {clip, 32, {}}},
       32},
      {"nothing renders", {{"clip", "2", edit}, {"sequence", "", seq}}, {{edit, 99, {passed}}, {passed, 48, {}}}, 0},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Zb::ProjectSummary summary = makeProject(c.name);
      const LightweightString<wchar_t> folder = getProjectsBaseDirectory() + summary.cookie_.asWString() +
                                                LightweightString<wchar_t>(1, OS()->fileMgr()->getPathSeparator());
      oledb table(folder + convertCookie(summary.cookie_, 79, 255).asWString() + L".odb", 100, true);
      const int32_t type = table.addField("type"), flags = table.addField("flags"), cookie = table.addField("cookie");
      // Records are added by position, as type, flags and cookie, so the fields must have been
      // numbered in that order.
      ASSERT_EQ(std::vector<int32_t>({type, flags, cookie}), std::vector<int32_t>({0, 1, 2}));
      for (const Record& r : c.table)
         table.addRecord({r.type, r.flags, r.cookie.asString()});
      // The table is saved before the request, because the background task reads it from the
      // project's folder.
      ASSERT_TRUE(table.save());
      for (const EditFile& f : c.files) {
         std::string events;
         // Joins the events with commas, none before the first; an edit without events gets an
         // empty list.
         for (const Cookie& e : f.events)
            events += std::string(events.empty() ? "" : ",") + "{\"channel\": 0, \"strip\": \"" + e.asString().c_str() + "\"}";
         const std::string text = std::string("{\"cookie\": \"") + f.cookie.asString().c_str() +
                                  "\", \"video_tracks\": 1, \"video\": {\"width\": " + std::to_string(f.width) +
                                  ", \"height\": 9}, \"events\": [" + events + "]}";
         ZbTest::writeFile(ZbTest::narrow(folder + f.cookie.asWString() + getEditFilenameExt(false)), text);
      }
      Zb::Ptr<Completion> completion(new Completion);
      ProjectThumbManager::instance().requestThumb(summary.cookie_, XY<int>(32, 18), completion);
      ASSERT_TRUE(ZbTest::waitFor([&] { return completion->done.load(); }));
      ASSERT_TRUE(completion->data);
      const Zb::Ptr<iHostImage> image = completion->data->image_;
      completion->data = nullptr; // the completion's payload is the requester itself
      EXPECT_EQ(image ? image->getSize().x : 0, c.width);
      EXPECT_TRUE(ProjectThumbManager::instance().isThumbCached(summary.cookie_));
      const LightweightString<wchar_t> png = ProjectThumbManager::thumbnailPath(summary.cookie_);
      // A picture file appears exactly when something was rendered; a failure is remembered in the
      // cache but leaves nothing on disk.
      EXPECT_EQ(OS()->fileMgr()->fileExists(png), c.width != 0);
      if (c.width != 0) {
         const Zb::Ptr<iHostImage> stored = OS()->imageManager()->loadImage(png);
         ASSERT_TRUE(stored);
         // The request was for 32 by 18, but a still 16 wide is written as 16: the stored picture
         // does not depend on the size asked for.
         EXPECT_EQ(stored->getSize().x, c.width) << "written at the size it was made";
      }
   }
}

TEST_F(ThumbnailTest, ARemoteSpaceGivesItsServersPictureWhenThereIsNoOtherSource)
{
   FakeRemoteSpaceScript& script = withServer();
   const LightweightString<wchar_t> folder = userFolder(L"bob");
   std::filesystem::create_directories(ZbTest::narrow(folder));
   // New projects go into the current space, so it is switched to the remote one before the two
   // projects are made.
   ProjectSpacesManager::setCurrentProjectSpace(folder);
   ASSERT_TRUE(ProjectSpacesManager::isRemoteProjectSpace(folder));
   const Zb::ProjectSummary pictured = makeProject("Served"), bare = makeProject("Unserved");
   {
      // The script is shared with the background work that answers requests, so it is changed
      // under its lock, and the lock is let go before anything is requested.
      std::lock_guard<std::mutex> hold(script.lock);
      script.thumbnails[pictured.cookie_.asString().c_str()] = {24, 9};
   }
   // The project the server knows gets the picture, 24 wide, and has it stored in its folder. The
   // other ends as a failure without a file, since it has no edits and the server has nothing for
   // it.
   for (const auto& [cookie, width] : {std::pair<Cookie, int>(pictured.cookie_, 24), std::pair<Cookie, int>(bare.cookie_, 0)}) {
      Zb::Ptr<Completion> completion(new Completion);
      ProjectThumbManager::instance().requestThumb(cookie, XY<int>(32, 18), completion);
      ASSERT_TRUE(ZbTest::waitFor([&] { return completion->done.load(); }));
      ASSERT_TRUE(completion->data);
      EXPECT_EQ(completion->data->image_ ? completion->data->image_->getSize().x : 0, width);
      completion->data = nullptr;
      EXPECT_EQ(OS()->fileMgr()->fileExists(ProjectThumbManager::thumbnailPath(cookie)), width != 0);
   }
}

TEST(ScreenshotBand, IsSixteenByNineWithMargins)
{
   struct Case
   {
      // With 1920 by 1080 the margin is a tenth of the height, 108, which leaves 864; 864 * 16 / 9
      // is 1536, so the band ends at 108 + 1536 = 1644. A wider screen of the same height gives
      // the same band. At 1280 by 1024 that band would be too wide, so the full width is used: 720
      // high and centred, starting at (1024 - 720) / 2 = 152.
      int w, h, x0, y0, x1, y1;
   } cases[] = {{1920, 1080, 108, 108, 1644, 972}, {2560, 1080, 108, 108, 1644, 972}, {1280, 1024, 0, 152, 1280, 872}};
   for (const Case& c : cases) {
      const Zb::Rectangle<int> band = ProjectThumbManager::screenshotBand(c.w, c.h);
      EXPECT_EQ(band.x0, c.x0) << c.w << "x" << c.h;
      EXPECT_EQ(band.y0, c.y0) << c.w << "x" << c.h;
      EXPECT_EQ(band.x1, c.x1) << c.w << "x" << c.h;
      EXPECT_EQ(band.y1, c.y1) << c.w << "x" << c.h;
   }
}

TEST(ImageConverter, GreyKeepsLuminanceAndAlpha)
{
   const Zb::Ptr<iHostImage> grey = ImageConverter::makeGreyscaleImage(solidImage(4, 2, 0, 0, 255));
   ASSERT_TRUE(grey);
   Zb::Ptr<iPixelGuard> pixels = grey->lock();
   // The cast to const selects the read-only form of getPixels, as the test only looks at the
   // result.
   const auto* px = static_cast<const uint8_t*>(static_cast<const iPixelGuard&>(*pixels).getPixels());
   EXPECT_EQ(px[0], px[1]);
   EXPECT_EQ(px[1], px[2]);
   // The source is pure red, so blue and green add nothing and the grey level shows red's share
   // alone. All three channels carry it, and alpha passes through unchanged.
   EXPECT_EQ(px[2], 77) << "red's weight";
   EXPECT_EQ(px[3], 255);
   EXPECT_FALSE(ImageConverter::makeGreyscaleImage({}));
}

} // namespace
