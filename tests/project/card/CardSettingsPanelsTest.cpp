/*
 * Tests the settings panels a project card opens: stereo preview, proxy settings, framing boxes,
 * media locations and the moving or copying of media. The tests act as a user would, choosing menu
 * items, pressing buttons and dispatching mouse events, then check the stored settings, the
 * journal of calls, the drawn output or the files on disk. The fixture supplies a temporary
 * project space and resets the global stereo modes, proxy defaults and media locations that the
 * panels share. Helpers below it place bins and move panels on the root canvas, because a move
 * panel finds its items by what it lies over.
 */
#include "../lobby/LobbyFixture.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editorpanels/MediaRelocationWidgets.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/ProxySettings.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbOverlayResource.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/CookieContainer.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/SystemUtils.h"
#include "project/card/GraticulePanel.h"
#include "project/card/MediaDriveMgrUI.h"
#include "project/card/MediaMovePanel.h"
#include "project/card/ProxySettingsWidget.h"
#include "project/card/Stereo3DPanel.h"

#include "platform/AppKit/NSWorkspace.h"

#include "support/CursorShown.h"
#include "support/GlobalSetting.h"
#include "support/JournalMatchers.h"
#include "support/OnExit.h"
#include "support/RecordingRenderer.h"
#include "support/RootWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZbTest::deleteAllWidgets;
using ZbTest::narrow;
using ZbTest::wide;
using Mode = Stereo3DPanel::Mode;
using Target = Stereo3DPanel::Target;

// Turns modes into plain numbers, so they can be compared with the numeric lists in the tests.
std::vector<int> ints(const std::vector<Mode>& modes)
{
   return std::vector<int>(modes.begin(), modes.end());
}

// Returns the labels in menu order, so a position in the result is also the index to pass to
// chooseItem.
std::vector<std::string> entries(const DropDownMenuButton* menu)
{
   std::vector<std::string> out;
   for (unsigned short i = 0; i < menu->getMenuData().size(); ++i)
      out.push_back(narrow(menu->getMenuData().getItem(i).getText().getString()));
   return out;
}

// Looks the text up by its id, so expectations follow the resources instead of repeating their
// wording.
std::string text(int id)
{
   return narrow(UIString(id).getString());
}

// Everything set here is global to the process. A test that changes stereo modes, proxy defaults
// or media locations relies on the next SetUp to put them back.
class CardSettingsPanelsTest : public ZbTest::LobbyFixture
{
protected:
   // The base class goes first because the space folder it provides is needed for the project
   // path.
   void SetUp() override
   {
      LobbyFixture::SetUp();
      project_ = space_ + "project/";
      Zb::CurrentProject::setFolder(wide(project_));
      ZbVideoResourceInfo::setAllSupportedStereoModes({Mode(1), Mode(2), Mode(3)});
      ProxySettings::resetProjectDefaults();
      DiskManager::clearMediaLocations();
   }
   // Undoes the set-up in reverse, with the base class last.
   void TearDown() override
   {
      DiskManager::clearMediaLocations();
      ProxySettings::resetProjectDefaults();
      LobbyFixture::TearDown();
   }

   // A real folder of the test, as a media location; its row.
   std::string location(const std::string& name)
   {
      const std::string folder = space_ + "media/" + name;
      // The folder has to exist before it is added, since a missing folder is refused as a
      // location.
      std::filesystem::create_directories(folder);
      EXPECT_TRUE(DiskManager::addMediaLocation(wide(folder)));
      return folder;
   }

   std::string project_;
};

// Targets 2 and 3 share one fixed list, and target 1 has the same list with mode 6 in front.
// Target 4 offers whatever the video resource supports, here 3 and 11, and the unknown targets 5
// and 0 offer nothing.
TEST_F(CardSettingsPanelsTest, EachTargetOffersItsModes)
{
   ZbVideoResourceInfo::setAllSupportedStereoModes({Mode(3), Mode(11)});
   struct Case
   {
      int target;
      std::vector<int> given;
      std::vector<int> modes;
   };
   const std::vector<int> ui = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12};
   std::vector<int> viewer = ui;
   viewer.insert(viewer.begin(), 6);
   for (const Case& c :
        {Case{1, {}, viewer}, Case{2, {}, ui}, Case{3, {}, ui}, Case{4, {7, 8}, {3, 11}}, Case{5, {}, {}}, Case{0, {}, {}}}) {
      std::vector<Mode> modes;
      for (const int given : c.given)
         modes.push_back(Mode(given));
      // The vector is both input and output. Target 4 is given 7 and 8 to show that earlier
      // contents are replaced, not extended.
      Stereo3DPanel::getModesForOutput(Target(c.target), modes);
      EXPECT_EQ(ints(modes), c.modes) << "target " << c.target;
   }
}

TEST_F(CardSettingsPanelsTest, TheStereoPanelShowsThreeTargetsAndAChoiceStoresThemAll)
{
   ZbVideoResourceInfo::setAllSupportedStereoModes({Mode(2), Mode(13)});
   // Stored before the panel is built, as the panel picks its initial selection from the stored
   // mode.
   Zb::CurrentProject::setStereoscopicPreviewMode(Target(3), Mode(7), false);
   Stereo3DPanel panel{Stereo3DPanel::InitArgs()};
   EXPECT_EQ(panel.getMenu(Target(1)), nullptr) << "the viewer is not offered here";
   for (const int target : {2, 3, 4})
      ASSERT_NE(panel.getMenu(Target(target)), nullptr) << target;
   EXPECT_EQ(narrow(panel.getMenu(Target(2))->getLabel().getString()), text(12556));
   EXPECT_EQ(entries(panel.getMenu(Target(4))), (std::vector<std::string>{text(12544), text(12543)}))
      << "a mode the texts do not know reads as mode 1";
   // A menu index is not a mode number: the offered list runs 1, 2, 3, 4, 5, 7, so mode 7 is at
   // index 5.
   EXPECT_EQ(panel.getMenu(Target(3))->getMenuData().getSelectedItem(), 5) << "the stored mode 7 is selected";
   EXPECT_EQ(panel.getMenu(Target(2))->getMenuData().getSelectedItem(), 0) << "no stored mode: the first";

   TransitStatus::manager(); // recorded on its first call only
   Journal::clear();
   // Index 4 is mode 5 in that same list. One choice writes all three targets: 2 gets the new mode
   // 5, 3 keeps 7, and 4 gets mode 2, the first of its supported modes. Target 4 alone is stored
   // with the flag set.
   panel.getMenu(Target(2))->chooseItem(4);
   EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"Zb::CurrentProject::setStereoscopicPreviewMode(2, 5, false)",
                                                         "Zb::CurrentProject::setStereoscopicPreviewMode(3, 7, false)",
                                                         "Zb::CurrentProject::setStereoscopicPreviewMode(4, 2, true)"}));
   EXPECT_EQ(int(Zb::CurrentProject::getStereoscopicPreviewMode(Target(2)).mode), 5);
   EXPECT_TRUE(Zb::CurrentProject::getStereoscopicPreviewMode(Target(4)).flag);
}

// The supported modes can shrink while a panel is open, leaving a selection that no longer stands
// for a mode. Index 2 is valid among the fixture's three modes and past the end once only mode 1
// is left.
TEST_F(CardSettingsPanelsTest, AStereoMenuIndexPastTheOfferedModesChangesNothing)
{
   Stereo3DPanel panel{Stereo3DPanel::InitArgs()};
   panel.getMenu(Target(4))->getMenuData().setSelectedItemPhysical(2, false);
   ZbVideoResourceInfo::setAllSupportedStereoModes({Mode(1)});
   Journal::clear();
   panel.getMenu(Target(2))->chooseItem(1);
   // Two calls instead of the usual three: targets 2 and 3 are written and target 4 is skipped.
   EXPECT_EQ(Journal::count("Zb::CurrentProject::setStereoscopicPreviewMode"), 2u);
   EXPECT_EQ(int(Zb::CurrentProject::getStereoscopicPreviewMode(Target(4)).mode), 0) << "target 4 is left as it was";
}

// A title exists twice, as text painted by the panel and as the label of the menu. Both are
// checked against the same resource id, so they cannot drift apart.
TEST_F(CardSettingsPanelsTest, TheStereoAndProxyMenusShowTheirTitles)
{
   Stereo3DPanel stereo{Stereo3DPanel::InitArgs()};
   ProxySettingsWidget proxies{ProxySettingsWidget::InitArgs(300)};
   const struct
   {
      StandardPanel* panel;
      DropDownMenuButton* menu;
      int title;
   } rows[] = {
      {&stereo, stereo.getMenu(Target(2)), 12556},  {&stereo, stereo.getMenu(Target(3)), 12557},
      {&stereo, stereo.getMenu(Target(4)), 12558},  {&proxies, proxies.getTypeMenu(), 10086},
      {&proxies, proxies.getHeightMenu(), 10058}, {&proxies, proxies.getLevelMenu(), 10675},
   };
   for (const auto& row : rows) {
      ASSERT_NE(row.menu, nullptr) << row.title;
      Zb::Ptr<ZbTest::RecordingRenderer> renderer(new ZbTest::RecordingRenderer);
      row.panel->paint(renderer, row.panel->height());
      // Uses the height the panel was painted with, so the menu's rectangle and the recorded text
      // positions are in the same coordinates.
      const Zb::Rectangle<int> menu = row.menu->surfaceRect(row.panel->height());
      bool shown = false;
      // The text must start left of the menu and lie within its vertical extent; a match on
      // wording alone would also accept a title drawn beside the wrong menu.
      for (const TextDescription& drawn : renderer->texts)
         if (narrow(drawn.text) == text(row.title) && drawn.position.x < menu.x0 && drawn.position.y >= menu.y0 &&
             drawn.position.y <= menu.y1)
            shown = true;
      EXPECT_TRUE(shown) << text(row.title) << ": the title left of its menu";
      EXPECT_EQ(narrow(row.menu->getLabel().getString()), text(row.title)) << "and the menu's name";
   }
}

// Follows the three menus from their defaults through a refused choice, a type without heights and
// a full set of choices. The stored defaults are read back after each step, because a choice takes
// effect at once without a button to confirm it.
TEST_F(CardSettingsPanelsTest, ProxyMenusListWhatTheSettingsAllowAndStoreEachChoice)
{
   ProxySettingsWidget widget{ProxySettingsWidget::InitArgs(300)};
   DropDownMenuButton* type = widget.getTypeMenu();
   DropDownMenuButton* height = widget.getHeightMenu();
   EXPECT_EQ(widget.getTypeMenu()->getSelectedItemNameW(), ProxySettingsWidget::asString(ProxySettings::eTypeIntra).getString());
   EXPECT_EQ(entries(height), (std::vector<std::string>{text(13807), "240", "360", "480", "720", "1080"}))
      << "the unset height is never listed";
   EXPECT_EQ(narrow(height->getSelectedItemNameW()), "480");
   EXPECT_EQ(widget.getLevelMenu()->getMenuData().getSelectedItem(), 1);
   EXPECT_FALSE(type->getMenuData().getItem(3).isEnabled()) << "a type that cannot be made is listed inactive";

   // Item 3 was just seen to be disabled. Choosing it must change neither the stored type nor the
   // selection, which stays at index 4.
   type->chooseItem(3);
   EXPECT_EQ(ProxySettings::getProjectDefaults().type_, ProxySettings::eTypeIntra) << "and cannot be picked";
   EXPECT_EQ(type->getMenuData().getSelectedItem(), 4);

   // Without a proxy type only the first height entry remains, and the selection moves from 480 to
   // it.
   type->chooseItem(0);
   EXPECT_EQ(ProxySettings::getProjectDefaults().type_, ProxySettings::eTypeNone);
   EXPECT_EQ(entries(height), (std::vector<std::string>{text(13807)})) << "the heights follow the type";
   EXPECT_EQ(narrow(height->getSelectedItemNameW()), text(13807));

   type->chooseItem(1);
   // The full list of heights is back for this type, so index 4 is 720, counting the first entry
   // as 0.
   height->chooseItem(4);
   widget.getLevelMenu()->chooseItem(3);
   const ProxySettings stored = ProxySettings::getProjectDefaults();
   EXPECT_EQ(stored.height_, ProxySettings::eHeight720);
   EXPECT_EQ(stored.level_, ProxySettings::eLevelBest);

   struct Case
   {
      const wchar_t* text;
      int type;
      int height;
   };
   // The second argument selects the overload, so one text is read as a type and as a height. For
   // example, "1080" is no type and gives 4, but as a height it gives 6. Empty text and unknown
   // text differ for heights: the first gives 1, the second 0.
   for (const Case& c : {Case{L"CineForm", 3, 0}, Case{L"1080", 4, 6}, Case{L"", 4, 1}, Case{L"nothing", 4, 0}}) {
      EXPECT_EQ(ProxySettingsWidget::fromString(c.text, ProxySettings::eTypeIntra), c.type) << narrow(c.text);
      EXPECT_EQ(ProxySettingsWidget::fromString(c.text, ProxySettings::eHeightSource), c.height) << narrow(c.text);
   }
}

// The first pass changes nothing and the second ticks one box. Both close the panel, but only a
// real change may trigger the output-quality call.
TEST_F(CardSettingsPanelsTest, TheFramingBoxPanelStoresTickedBoxesOnDoItAndGoes)
{
   ZbOverlayResource::instance()->setFramingBoxes({"Safe", "Wide"});
   for (const bool change : {false, true}) {
      // Never deleted here: the panel removes itself when its button is pressed. The pointer must
      // not be used after that.
      auto* panel = new GraticulePanel;
      ASSERT_NE(panel->getCheckbox(1), nullptr);
      EXPECT_EQ(panel->getCheckbox(2), nullptr);
      EXPECT_EQ(narrow(panel->getCheckbox(1)->getLabel().getString()), "Wide");
      if (change)
         panel->getCheckbox(1)->setState(true);
      Journal::clear();
      panel->getDoItButton()->activate();
      // The pending calls run before the panel is looked for, so a deferred removal has taken
      // place by then.
      Glib::runPendingCalls();
      EXPECT_EQ(findGlob("GraticulePanel"), nullptr) << "the panel goes either way";
      EXPECT_EQ(ZbOverlayResource::instance()->getFramingBoxDisplayed(1), change);
      EXPECT_FALSE(ZbOverlayResource::instance()->getFramingBoxDisplayed(0));
      EXPECT_EQ(Journal::count("Zb::CurrentProject::outputQualityChange"), change ? 1u : 0u);
   }
}

// The rows sit on both sides of each limit. With 60 GiB capacity, 15 GiB free is plenty and one
// byte less is only some; with 10 GiB, 5 GiB free is some and one byte less is low. The colour
// therefore depends on the free bytes, not on the share in use.
TEST_F(CardSettingsPanelsTest, UsageBarsFollowFreeSpaceAndCapacity)
{
   constexpr uint64_t GiB = uint64_t(1) << 30;
   constexpr uint64_t TiB = uint64_t(1) << 40;
   using Bar = MediaDriveMgrUI::UsageBar;
   struct Case
   {
      uint64_t free;
      uint64_t capacity;
      int filled;
      Bar::eColour colour;
      bool largeUsed;
   };
   // For a bar 100 wide, 15 of 60 GiB free means 45 used, which fills 75. A capacity of 0 must
   // fill nothing rather than divide by zero. The last row has exactly 1 TiB used, which is not
   // above the 1 TiB limit, so its used size is written without the large form although its
   // capacity has it.
   for (const Case& c : {Case{15 * GiB, 60 * GiB, 75, Bar::ePlenty, false}, Case{15 * GiB - 1, 60 * GiB, 75, Bar::eSome, false},
                         Case{5 * GiB, 10 * GiB, 50, Bar::eSome, false}, Case{5 * GiB - 1, 10 * GiB, 50, Bar::eLow, false},
                         Case{0, 0, 0, Bar::eLow, false}, Case{20 * GiB, 10 * GiB, 0, Bar::ePlenty, false},
                         Case{0, 3 * TiB, 100, Bar::eLow, true}, Case{TiB, 2 * TiB, 50, Bar::ePlenty, false}}) {
      const Bar bar = MediaDriveMgrUI::calcUsageBar(c.free, c.capacity, 100);
      EXPECT_EQ(bar.filled, c.filled) << c.free << " of " << c.capacity;
      EXPECT_EQ(bar.colour, c.colour) << c.free << " of " << c.capacity;
      // Sizes are unsigned, so free space beyond the capacity would wrap to a huge number if it
      // were subtracted directly.
      const uint64_t used = c.free > c.capacity ? 0 : c.capacity - c.free;
      EXPECT_EQ(narrow(bar.text),
                narrow(bytesAsString(used, c.largeUsed) + L" / " + bytesAsString(c.capacity, c.capacity > TiB)));
   }
}

// Goes through the life of two locations in one panel. Rows are ordered by name only after a
// refresh, so the same row number stands for different drives at different points of the test.
TEST_F(CardSettingsPanelsTest, LocationsAreAddedFromTheBrowserRenamedAndRemovedWhenTagged)
{
   std::filesystem::create_directories(space_ + "media/Cards");
   std::filesystem::create_directories(space_ + "media/Archive");
   MediaDriveMgrUI panel{StandardPanel::InitArgs(600, 300)};
   // Added in reverse alphabetical order on purpose. Archive is still in row 1 after this loop,
   // which lets the later refresh show that it sorts.
   for (const char* name : {"Cards", "Archive"}) {
      panel.getAddButton()->activate();
      FileBrowserBase* browser = panel.getFolderBrowser();
      ASSERT_NE(browser, nullptr);
      ASSERT_TRUE(browser->setSelectedFileW(wide(space_ + "media/" + name)));
      browser->choose();
      Glib::runPendingCalls();
      EXPECT_EQ(panel.getFolderBrowser(), nullptr) << "the browser goes";
   }
   ASSERT_EQ(panel.getSize(), 2);
   EXPECT_EQ(narrow(panel.getFieldText({0, 1})), "Archive");
   TableCellContext details;
   // Cells are given as column, then row, so this is the details column of the first row.
   details.cell = {1, 0};
   details.table = panel.getTable();
   const Zb::Ptr<TableWidget::iCellEditor> editor = panel.getTable()->getFieldEditor(panel.getTable()->getFieldType(1));
   ASSERT_TRUE(editor) << "the details column has its editor";
   EXPECT_EQ(narrow(editor->contextString(details, {0, 0})), space_ + "media/Cards") << "its tool-tip is the folder";
   // The trailing slash does not make it a different folder, so it is refused as a duplicate.
   EXPECT_FALSE(DiskManager::addMediaLocation(wide(space_ + "media/Cards/"))) << "a folder is one location";
   EXPECT_FALSE(DiskManager::addMediaLocation(wide(space_ + "media/Missing")));

   // This renames the location shown, not its folder: the Cards folder on disk keeps its name, as
   // the last check of the test relies on.
   EXPECT_TRUE(panel.storeFieldText(L"Zebra", {0, 0}));
   EXPECT_FALSE(panel.storeFieldText(L"Nowhere", {0, 7})) << "a row without drive takes no name";
   EXPECT_TRUE(panel.getFieldText({0, 7}).empty());
   EXPECT_FALSE(panel.getTag(7));

   EXPECT_FALSE(panel.getRemoveButton()->isActive());
   panel.getTable()->setTags({{0, true}, {1, true}});
   EXPECT_TRUE(panel.getTag(0) && panel.getTag(1)) << "the user's tags in the table reach the panel";
   EXPECT_TRUE(panel.getRemoveButton()->isActive());
   // Row 0 was just renamed to Zebra, so the refresh moves Archive up to row 0 and Zebra down to
   // row 1.
   DiskManager::update_drives_and_groups();
   EXPECT_EQ(narrow(panel.getFieldText({0, 0})), "Archive") << "the refresh puts the rows in name order";
   // Row 1 is now Zebra. Clearing its tag must leave Archive tagged, though Archive was in row 1
   // when the tags were set.
   panel.setTags({{1, false}}, false);
   EXPECT_TRUE(panel.getTag(0)) << "the tag stays with its drive";
   EXPECT_FALSE(panel.getTag(1));

   // Both drives are tagged again, and one of them is then marked as in use, so a single removal
   // meets both outcomes.
   panel.setTags({{1, true}}, false);
   DiskManager::setMediaLocationInUse(wide(space_ + "media/Archive"), true);
   panel.getRemoveButton()->activate();
   std::vector<Warn*> shown = warnings();
   ASSERT_EQ(shown.size(), 1u);
   EXPECT_EQ(panel.getSize(), 2) << "nothing goes before the answer";
   // The first button of the warning confirms the removal. The pending calls have to run before
   // the number of rows is checked.
   shown[0]->getButtons().at(0)->activate();
   Glib::runPendingCalls();
   ASSERT_EQ(panel.getSize(), 1);
   EXPECT_EQ(narrow(panel.getFieldText({0, 0})), "Archive") << "the location in use stays";
   EXPECT_TRUE(panel.getTag(0)) << "and keeps its tag";
   EXPECT_TRUE(panel.getRemoveButton()->isActive());
   EXPECT_TRUE(std::filesystem::exists(space_ + "media/Cards")) << "removing a location keeps its folder";
}

// Paints the table into a recorder and strips everything that does not belong to the row's own
// content. What is left can then be counted exactly: three texts and the rectangles of the usage
// bar.
TEST_F(CardSettingsPanelsTest, TheDetailsCellsDrawABarTheUsageAndTheFolderAndRowsWithoutDriveNothing)
{
   const std::string cards = location("Cards");
   const Zb::Ptr<MediaDrive> drive = DiskManager::getDriveWithUniqueId(DiskManager::get_drive(0));
   // A drive without capacity would give an empty bar and make the rectangle count below
   // meaningless.
   ASSERT_GT(drive->getCapacityBytes(), 0u);
   MediaDriveMgrUI panel{StandardPanel::InitArgs(600, 300)};
   TableWidget* table = panel.getTable();
   ASSERT_EQ(table->getColumns().size(), 2u);
   EXPECT_EQ(table->getColumns()[0].width, (panel.getUserArea().x1 - panel.getUserArea().x0) / 4);
   EXPECT_FALSE(table->getColumns()[0].resizeable);

   Zb::Ptr<ZbTest::RecordingRenderer> renderer(new ZbTest::RecordingRenderer);
   table->paint(renderer, table->height());
   // The rows' drawing, without the column buttons' faces and labels over them.
   auto inHeading = [&](int x, int y) {
      for (const TableWidget::Column& column : table->getColumns())
         if (column.heading) {
            const Zb::Rectangle<int> r = column.heading->surfaceRect(table->height());
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
               return true;
         }
      return false;
   };
   // The text's y is lowered by one before the test, so a text placed exactly on a heading's upper
   // edge is still removed with it.
   std::erase_if(renderer->texts, [&](const TextDescription& t) { return inHeading(t.position.x, t.position.y - 1); });
   // A rectangle is dropped only if two opposite corners are in a heading. One that merely reaches
   // into it is kept.
   std::erase_if(renderer->rects, [&](const RectDescription& r) {
      return inHeading(r.bounds.x0, r.bounds.y0) && inHeading(r.bounds.x1 - 1, r.bounds.y1 - 1);
   });
   // Nor the table's own row shading and grid lines.
   const Palette palette = UifStd::getColourScheme();
   // These are told apart by colour alone, so a bar drawn in one of the list colours would be
   // removed here too.
   std::erase_if(renderer->rects, [&](const RectDescription& r) {
      return r.colour == palette.listBackground(false) || r.colour == palette.listBackground(true) ||
             r.colour == palette.listSeparator();
   });
   std::vector<std::string> texts;
   for (const TextDescription& text : renderer->texts)
      texts.push_back(narrow(text.text));
   // The width of 1 does not matter, as only the text and the used amount are read from this
   // result.
   const MediaDriveMgrUI::UsageBar bar = MediaDriveMgrUI::calcUsageBar(drive->getSpaceBytes(), drive->getCapacityBytes(), 1);
   ASSERT_EQ(texts.size(), 3u) << "one row: its name, usage and folder";
   EXPECT_EQ(texts[0], "Cards");
   EXPECT_EQ(texts[1], narrow(bar.text));
   // A long folder is cut at the front, so the drawn text is either the whole path or three dots
   // followed by its end. The length of the test's home folder decides which.
   EXPECT_TRUE(texts[2] == cards || (texts[2].rfind("...", 0) == 0 && cards.ends_with(texts[2].substr(3))))
      << texts[2] << ": the folder, its end when it does not fit";
   // The frame and the free part are drawn in either case; the used part is added only when
   // something is in use, giving 3 rectangles instead of 2.
   ASSERT_EQ(renderer->rects.size(), bar.used > 0 ? 3u : 2u) << "the frame and the parts of the bar";
   EXPECT_EQ(renderer->rects.back().colour, NormalisedRGB(0.7, 0.7, 0.7)) << "the free part last";

   TableCellContext noDrive;
   // Only one location exists, so row 3 has no drive. Its editor must still answer every question
   // without one.
   noDrive.cell = {1, 3};
   noDrive.table = table;
   const Zb::Ptr<TableWidget::iCellEditor> editor = table->getFieldEditor(table->getFieldType(1));
   EXPECT_TRUE(editor->drawField(noDrive)) << "drawn as nothing";
   EXPECT_TRUE(editor->contextString(noDrive, {0, 0}).empty());
   EXPECT_EQ(editor->contextCursor(noDrive, {0, 0}), 20);
}

// A second location is added so that revealing the wrong folder would be noticed.
TEST_F(CardSettingsPanelsTest, AClickOnADetailsCellRevealsTheLocationsFolder)
{
   const std::string cards = location("Cards");
   location("Archive");
   MediaDriveMgrUI panel{StandardPanel::InitArgs(600, 300)};
   TableWidget* table = panel.getTable();
   // The workspace object is shared by the process, so requests left by earlier tests are dropped
   // first.
   NSWorkspace::sharedWorkspace()->clearRequests();
   // A point inside a cell of the table, dispatched to the table as the pointer would be.
   const auto at = [table](int column, int row) {
      // The cell area counts from below the heading. Adding the table's height less the heading's
      // height turns it into table coordinates, and the 2 moves the point off the cell's edge.
      const Zb::Rectangle<int> area = table->getCellArea(XY<int>(column, row), true);
      return XY<int>(area.x0 + 2, area.y0 + table->height() - TableWidget::kHeadingHeight + 2);
   };
   const auto dispatch = [table](uint32_t type, const XY<int>& point) {
      Event event(type);
      event.canvas_ = table->canvas();
      // Events carry root coordinates, so the table's own position is added to the point.
      event.mouse_.root = XY<int>(table->getX() + point.x, table->getY() + point.y);
      return Glob::dispatch(event);
   };

   // Looks for the row by name, so the test does not depend on the order in which locations are
   // listed.
   const int row = narrow(panel.getFieldText({0, 0})) == "Cards" ? 0 : 1;
   EXPECT_EQ(narrow(table->contextString(at(1, row).x, at(1, row).y)), cards) << "the details cell's tool-tip";
   // The cell consumes these events by answering 1, yet none of them may reveal anything; the
   // empty request list below checks that for all three.
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseMove), uint32_t(eMouseRightRelease)})
      EXPECT_EQ(dispatch(type, at(1, row)), 1) << std::hex << type << ": the details cell takes it";
   dispatch(eMouseLeftRelease, at(0, row));
   EXPECT_TRUE(NSWorkspace::sharedWorkspace()->requests().empty()) << "only a left-button release on the details cell";

   EXPECT_EQ(dispatch(eMouseLeftRelease, at(1, row)), 1);
   const std::vector<NSWorkspace::Request> seen = NSWorkspace::sharedWorkspace()->requests();
   ASSERT_EQ(seen.size(), 1u);
   EXPECT_EQ(seen[0].kind, NSWorkspace::eRevealFiles);
   EXPECT_EQ(seen[0].targets, std::vector<std::string>{"file://" + cards}) << "its own folder";
}

// The drive order serves as the sign of a refresh: a rename shows at once, but the rows are sorted
// again only when the panel refreshes. Every step below therefore renames a drive and looks at the
// first row.
TEST_F(CardSettingsPanelsTest, TimeEventsRefreshTheDrivesWhileShownAtMostEveryThirtyMillionTicks)
{
   location("Cards");
   location("Archive");
   // Held by a pointer so that the panel can be deleted in the middle of the test.
   auto panel = std::make_unique<MediaDriveMgrUI>(StandardPanel::InitArgs(600, 300));
   const auto firstRow = [&panel] { return narrow(panel->getFieldText({0, 0})); };
   ASSERT_EQ(firstRow(), "Cards");
   const unsigned draws = panel->getTable()->redrawCount();

   EventTimeServer::instance().tick();
   EXPECT_EQ(firstRow(), "Archive") << "the first time event refreshes: the rows go in name order";
   EXPECT_GT(panel->getTable()->redrawCount(), draws) << "and the bars are drawn again";

   // From here the processor time is given: a refresh at t, the next only after t + 30,000,000.
   const clock_t t = clock() + 40000000;
   // The time is 40,000,000 ahead of now, more than the interval after the refresh the tick has
   // just made, so this call refreshes and starts a new interval at t.
   panel->handleTimerEvent(t);
   // Archive, the first row, becomes Zebra and stays first until the next refresh puts it behind
   // Cards.
   ASSERT_TRUE(DiskManager::renameMediaLocation(DiskManager::get_drive(0), L"Zebra"));
   // Exactly 30,000,000 later is still too early; the interval has to be exceeded.
   panel->handleTimerEvent(t + 30000000);
   EXPECT_EQ(firstRow(), "Zebra") << "not yet";
   panel->setVisible(false);
   panel->handleTimerEvent(t + 30000001);
   EXPECT_EQ(firstRow(), "Zebra") << "a hidden panel refreshes nothing";
   panel->setVisible(true);
   // The same time as in the hidden call. It refreshes now, so the hidden call did not use up the
   // interval.
   panel->handleTimerEvent(t + 30000001);
   EXPECT_EQ(firstRow(), "Cards");

   panel.reset();
   // Cards becomes Zz, which a refresh would sort behind Zebra. Finding it still first shows that
   // nobody refreshed.
   ASSERT_TRUE(DiskManager::renameMediaLocation(DiskManager::get_drive(0), L"Zz"));
   EventTimeServer::instance().tick();
   EXPECT_EQ(narrow(DiskManager::volumes()[0]->getUserName(false)), "Zz") << "a deleted panel hears no more time events";
}

// A bin lying on the root canvas at (x, y) with some items selected.
class SelectingBin : public Glob, public iCookieContainer
{
public:
   SelectingBin(int x, int y, int width, int height, std::vector<Cookie> selected)
      : Glob(width, height), selected_(std::move(selected))
   {
      setPos(x, y);
   }
   // The fixed list given at construction stands in for a real selection, so tests need no items
   // inside the bin.
   std::vector<Cookie> getSelectedCookies() const override { return selected_; }

private:
   std::vector<Cookie> selected_;
};

// A move panel on the root canvas with its bottom-left corner at (x, y).
MediaMovePanel* movePanelAt(int x, int y)
{
   // The caller does not delete the panel. It lives on the root canvas until deleteAllWidgets or
   // the end of the test removes it.
   StandardPanel::InitArgs args(300, 200);
   args.placement = GlobPlacement{GlobPlacement::eNone, x, y, 0};
   return new MediaMovePanel(args);
}

// The menu entry of the media location of that folder (DiskManager row order).
unsigned short rowOf(const std::string& folder)
{
   // The row is looked up at each use, because it depends on the current set of locations. An
   // unknown folder records a failure and returns 0, so the test goes on but cannot pass.
   const std::vector<Zb::Ptr<MediaDrive>> drives = DiskManager::volumes();
   for (size_t row = 0; row < drives.size(); ++row)
      if (narrow(drives[row]->getLocation(0)) == folder)
         return static_cast<unsigned short>(row);
   ADD_FAILURE() << folder << " is no media location";
   return 0;
}

// Runs the pending calls first, so that the result of a relocation has reached the log. Without a
// log, or with an empty one, the answer is an empty string.
std::string lastLogLine()
{
   Glib::runPendingCalls();
   auto* log = dynamic_cast<Logger*>(findGlob("MaterialMoveLog"));
   if (!log || log->getLines().empty())
      return {};
   return log->getLines().back();
}

// An edit whose media file is `file` (written first).
Cookie clipOf(const std::string& file)
{
   // The folder must exist already; tests pass a path inside a folder made by location().
   ZbTest::writeFile(file, "media");
   const EditModifier clip = EditManager::makeNewClip(0, 2, 5, Zb::eFrameRate25, EditManager::newEditCookie());
   EXPECT_TRUE(clip);
   clip->setMediaFile(wide(file));
   return clip.getEdit()->getCookie();
}

// The first pass copies and the second moves. Both must take the selection of the same bin, but
// only the move removes the source file and closes whatever still holds it.
TEST_F(CardSettingsPanelsTest, TheSelectedItemsOfTheBinThePanelLiesOverMostAreMovedOrCopied)
{
   for (const int mode : {1, 0}) {
      DiskManager::clearMediaLocations();
      const std::string name = mode ? "copy" : "move";
      const std::string from = location(name + "-from");
      const std::string to = location(name + "-to");
      const Cookie chosen = clipOf(from + "/a.mov");
      const Cookie other = clipOf(from + "/b.wav");
      // Against a panel of 300 by 200 at the origin, this bin overlaps by 50 by 50 and the next
      // one by 280 by 180. The second bin must therefore be chosen as the source.
      new SelectingBin(250, 150, 300, 200, {other});
      new SelectingBin(20, 20, 300, 200, {chosen});
      auto* panel = movePanelAt(0, 0);
      ASSERT_NE(panel->getItems()->getSource(), nullptr);
      EXPECT_EQ(panel->getItems()->getSelectedDrive(), kNoDrive) << "the items are the source at first";
      panel->getModeMenu()->chooseItem(static_cast<unsigned short>(mode));
      panel->getTargetButton()->getMenu()->chooseItem(rowOf(to));
      // Cleared after the menu choices, so the counts below belong to the relocation alone.
      Journal::clear();
      panel->getDoItButton()->activate();

      EXPECT_TRUE(std::filesystem::exists(to + "/a.mov")) << name;
      // The source file remains exactly when the mode is 1, a copy.
      EXPECT_EQ(std::filesystem::exists(from + "/a.mov"), mode == 1) << name;
      EXPECT_FALSE(std::filesystem::exists(to + "/b.wav")) << name << ": the other bin's items stay";
      const std::string id = chosen.asString().c_str();
      if (mode == 0) {
         EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"Vidplay::flushCache(" + id + ", 3)",
                                                             "Aud::SampleCache::flushReferences(" + id + ")",
                                                             "playfile_close_files(" + id + ", 3)"}))
            << "a move lets the items' frames, samples and files go";
      }
      EXPECT_EQ(Journal::count("playfile_close_files"), mode ? 0u : 1u) << name << ": a copy leaves the play files open";
      EXPECT_EQ(Journal::count("Vidplay::flushCache"), mode ? 0u : 1u) << name;
      auto* log = dynamic_cast<Logger*>(findGlob("MaterialMoveLog"));
      ASSERT_NE(log, nullptr);
      EXPECT_EQ(narrow(log->getTitle()), mode ? "Copy Material" : "Move Material");
      EXPECT_EQ(log->width(), 2 * panel->width());
      EXPECT_NE(lastLogLine().find("1 file(s) relocated"), std::string::npos) << name;
      // The next pass looks up the log by name and the bins by position, so this pass's widgets
      // must be gone.
      deleteAllWidgets();
   }
}

// Tries the panel twice with no bin beneath it. With no source location chosen nothing is
// relocated; with one chosen every file in that folder goes, whether or not a clip refers to it.
TEST_F(CardSettingsPanelsTest, WithoutABinBelowTheChosenSourceLocationIsRelocatedWhole)
{
   const std::string from = location("from");
   const std::string to = location("to");
   ZbTest::writeFile(from + "/a.mov", "a");
   ZbTest::writeFile(from + "/b.wav", "b");
   // Far outside the panel, so its selection must be ignored. Making the clip also writes c.mov,
   // the third file counted at the end.
   new SelectingBin(1000, 1000, 50, 50, {clipOf(from + "/c.mov")});
   auto* panel = movePanelAt(0, 0);
   EXPECT_EQ(panel->getItems()->getSource(), nullptr) << "a bin the panel does not touch is not its source";
   panel->getTargetButton()->getMenu()->chooseItem(rowOf(to));

   panel->getDoItButton()->activate();
   EXPECT_NE(lastLogLine().find("0 file(s) relocated"), std::string::npos) << "no items, nothing goes";
   EXPECT_TRUE(std::filesystem::exists(from + "/a.mov"));
   deleteAllWidgets();

   panel = movePanelAt(0, 0);
   panel->getTargetButton()->getMenu()->chooseItem(rowOf(to));
   // The source menu has one entry ahead of the locations, so a location's row is shifted by one.
   panel->getItems()->getSourceMenu()->chooseItem(static_cast<unsigned short>(rowOf(from) + 1));
   EXPECT_EQ(DiskManager::getDriveWithUniqueId(panel->getItems()->getSelectedDrive())->getLocation(0), wide(from));
   panel->getDoItButton()->activate();
   for (const char* file : {"/a.mov", "/b.wav", "/c.mov"}) {
      EXPECT_TRUE(std::filesystem::exists(to + file)) << file;
      EXPECT_FALSE(std::filesystem::exists(from + file)) << file;
   }
   EXPECT_NE(lastLogLine().find("3 file(s) relocated"), std::string::npos);
}

// Three reasons for refusal: no target chosen, a target that cannot take media, and a target
// removed after it was chosen. The first and the last give the same message, and in no case may a
// log appear or the file move.
TEST_F(CardSettingsPanelsTest, AMissingOrUnusableTargetIsRefusedWithAMessage)
{
   const std::string from = location("from");
   const std::string to = location("to");
   const Cookie item = clipOf(from + "/a.mov");
   new SelectingBin(0, 0, 300, 200, {item});

   auto* panel = movePanelAt(0, 0);
   EXPECT_EQ(panel->getTargetButton()->getCurrentDrive(), kNoDrive) << "no automatic choice, nothing chosen";
   panel->getDoItButton()->activate();
   ASSERT_EQ(warnings().size(), 1u);
   EXPECT_EQ(narrow(warnings()[0]->getText().getString()), text(11570)) << "no target";
   deleteAllWidgets();

   // Deleting all widgets took the bin as well, so each case places its own again before opening
   // the panel.
   new SelectingBin(0, 0, 300, 200, {item});
   panel = movePanelAt(0, 0);
   panel->getTargetButton()->getMenu()->chooseItem(rowOf(to));
   // A global switch, turned off just for the button press so that the later case and other tests
   // find it on again.
   MediaDrive::setPreparesForMedia(false);
   panel->getDoItButton()->activate();
   MediaDrive::setPreparesForMedia(true);
   ASSERT_EQ(warnings().size(), 1u);
   EXPECT_EQ(narrow(warnings()[0]->getText().getString()), text(11571)) << "a target that cannot take media";
   deleteAllWidgets();

   new SelectingBin(0, 0, 300, 200, {item});
   panel = movePanelAt(0, 0);
   panel->getTargetButton()->getMenu()->chooseItem(rowOf(to));
   // Removed after the choice, so the panel holds a drive that no longer exists and has to notice
   // this when the button is pressed.
   ASSERT_TRUE(DiskManager::removeMediaLocation(wide(to)));
   panel->getDoItButton()->activate();
   ASSERT_EQ(warnings().size(), 1u);
   EXPECT_EQ(narrow(warnings()[0]->getText().getString()), text(11570)) << "a target that is no longer a location";

   EXPECT_EQ(findGlob("MaterialMoveLog"), nullptr) << "nothing is relocated";
   EXPECT_TRUE(std::filesystem::exists(from + "/a.mov"));
   EXPECT_EQ(Journal::count("playfile_close_files"), 0u);
}

} // namespace

// Needs a real root window, since the pointer shape is read from the window and not from the
// table. The pointer goes to the details, to the name and back, which shows that the shape changes
// in both directions.
TEST_F(CardSettingsPanelsTest, ThePointerShowsTheHandOverALocationsDetailsAndTheArrowOverItsName)
{
   location("Cards");
   const Zb::Ptr<iRootWindow> root = ZbTest::openRootWindow(1280, 800, false);
   ASSERT_TRUE(root);
   // Declared after the window and before the panel. At the end of the test the panel therefore
   // goes first, then the canvas is detached, and only then is the window released.
   const ZbTest::OnExit detach([] { glib_rootcanvas()->setWindow(nullptr); });
   const ZbTest::ScopedGlobalSetting icons("icon_folder", narrow(ZB_TEST_RESOURCES_W));
   MediaDriveMgrUI panel{StandardPanel::InitArgs(600, 300)};
   TableWidget* table = panel.getTable();
   // A point of each column of the location's row, in the table's coordinates.
   std::vector<XY<int>> inColumn(2, XY<int>(-1, -1));
   // Finds the points by asking the table itself which cell lies under each position, so no layout
   // figures are needed. An x of -1 marks a column as not found yet, and only the first hit is
   // kept.
   for (int y = 0; y < table->height(); ++y)
      for (int x = 0; x < table->width(); ++x)
         if (XY<int> cell; table->cellAt(XY<int>(x, y), cell) && cell.y == 0 && cell.x < 2 && inColumn[cell.x].x < 0)
            inColumn[cell.x] = XY<int>(x, y);
   // A column that was never hit would still hold -1 and send the pointer outside the table.
   ASSERT_GE(inColumn[0].x, 0);
   ASSERT_GE(inColumn[1].x, 0);
   const auto at = [&](int column) { return XY<int>(table->getX() + inColumn[column].x, table->getY() + inColumn[column].y); };
   EXPECT_EQ(ZbTest::cursorAfterMoveTo(at(1)), ZbTest::kPointingHandCursor) << "the details: a click reveals the folder";
   EXPECT_EQ(ZbTest::cursorAfterMoveTo(at(0)), "arrow") << "the name";
   EXPECT_EQ(ZbTest::cursorAfterMoveTo(at(1)), ZbTest::kPointingHandCursor);
}
