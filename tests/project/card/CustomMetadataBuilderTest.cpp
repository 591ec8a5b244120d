/*
 * Drives the custom metadata builder panel the way a user and its owner would: through its
 * methods, its table and buttons, and dispatched mouse events. A test fills a ProjectSummary,
 * hands it to the panel with a callback, then edits and compares the field lists, the tags, the
 * modified flag and the cursor. Cells are written {column, row}; in the panel's table column 0 is
 * the name, 1 the type and 2 the list values, while in the drop-down list column 0 is the text and
 * 1 the image. Confirmations, closing and menu choices are followed by Glib::runPendingCalls, and
 * the outcome is checked after it.
 */
#include "../lobby/LobbyFixture.h"
#include "OS/iShell.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"
#include "project/card/CustomMetadataBuilderPanel.h"
#include "project/card/CustomMetadataListEditor.h"

#include "support/CursorShown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ZbTest::narrow;
using ZbTest::wide;

// Keeps the summaries the builder hands back.
class Results : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg& message) override
   {
      // A message without a summary is passed over, so the size of the vector counts the summaries
      // delivered, not the calls. The summary is copied, which keeps it readable once the panel
      // has gone.
      if (const Zb::Ptr<Zb::ProjectSummary> summary = message.getData<Zb::ProjectSummary>())
         summaries.push_back(*summary);
      return 0;
   }
   std::vector<Zb::ProjectSummary> summaries;
};

// Expected captions go through this too, built from their string number, so the tests compare with
// the text table instead of fixed wording.
std::string text(const UIString& string)
{
   return narrow(string.getString());
}

// Makes a field of type 'w' whose internal name is derived from the display name: "Mood" gets
// "id-Mood". An empty values vector gives a list field that has nothing to choose from yet.
LogAttribute listField(const wchar_t* name, std::vector<LogAttribute::ListItem> values)
{
   LogAttribute field(UIString(name), LightweightString<char>(("id-" + narrow(name)).c_str()), 'w', 3, 0, LogAttribute::eNoType);
   field.setAllowedValues(values);
   return field;
}

class CustomMetadataBuilderTest : public ZbTest::LobbyFixture
{
protected:
   // A new Results replaces the old one before the panel is built, so a test that opens several
   // panels counts the summaries of the latest one alone.
   CustomMetadataBuilderPanel* open(const Zb::ProjectSummary& summary = Zb::ProjectSummary(Cookie('U', 0x51)))
   {
      results_ = Zb::Ptr<Results>(new Results);
      return new CustomMetadataBuilderPanel(CustomMetadataBuilderPanel::InitArgs(summary, results_));
   }

   // The type letter is not passed on as such: the message carries the type's display text in
   // UTF-8, and the panel has to find the type from that text.
   static void add(CustomMetadataBuilderPanel* panel, char type)
   {
      panel->addMetadata(NotifyMsg(toUTF8(CustomMetadataBuilderPanel::getDisplayString(type).getString())));
   }

   // A project of the space with its two field lists on file.
   Cookie makeProject(const wchar_t* name, const std::vector<LogAttribute>& assets, const std::vector<LogAttribute>& markers)
   {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      summary.assetMetadata_ = assets;
      summary.markerMetadata_ = markers;
      // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
      // value; a failure is recorded and the cookie is still returned.
      EXPECT_TRUE(EditManager::createProject(summary, {}));
      return summary.cookie_;
   }

   // Shared with the panel, so the summaries outlive it and can be read after it closes.
   Zb::Ptr<Results> results_;
};

TEST_F(CustomMetadataBuilderTest, EachAddedTypeGetsANumberedNameItsLetterAndTheNewFieldSettings)
{
   CustomMetadataBuilderPanel* panel = open();
   // The position of a letter here is also the row its field lands in, which lets the loop below
   // compare row by row.
   const std::string types = "ubwWfDdM";
   for (const char type : types)
      add(panel, type);
   ASSERT_EQ(panel->getSize(), types.size());
   for (unsigned row = 0; row < types.size(); ++row) {
      const LogAttribute& field = panel->getAttrib(row);
      // The panel class itself says which letters are lists. For those, column 2 has field type
      // 1000, can be edited and shows string 10005 while there are no values; for the others it is
      // 'u', read-only and blank.
      const bool list = CustomMetadataBuilderPanel::isListType(types[row]);
      EXPECT_EQ(text(field.getDisplayName()), text(UIString(12416)) + " #" + std::to_string(row + 1));
      EXPECT_EQ(field.getFieldType(), types[row]);
      // The mask looks at the two low bits only, so other flags may be set without failing the
      // test.
      EXPECT_EQ(field.getFlags() & 3u, 3u);
      EXPECT_EQ(field.getSetting(), 1055);
      EXPECT_FALSE(field.getInternalName().empty());
      EXPECT_EQ(narrow(panel->getFieldText({1, int(row)})), text(CustomMetadataBuilderPanel::getDisplayString(types[row])));
      EXPECT_EQ(panel->getFieldType({2, int(row)}), list ? 1000 : 'u') << types[row];
      EXPECT_EQ(panel->isReadOnly({2, int(row)}), !list) << types[row];
      EXPECT_EQ(narrow(panel->getFieldText({2, int(row)})), list ? text(UIString(10005)) : "") << types[row];
   }
   // The internal name has to differ between fields, even when they are added one after the other.
   EXPECT_NE(panel->getAttrib(0).getInternalName(), panel->getAttrib(1).getInternalName());
   EXPECT_EQ(panel->getCurPos(), XY<int>(0, int(types.size()) - 1)) << "the cursor is on the new name";
   EXPECT_TRUE(panel->isModified());
   add(panel, 'x');
   EXPECT_EQ(panel->getSize(), types.size()) << "a type the menu does not offer adds nothing";
}

TEST_F(CustomMetadataBuilderTest, NumbersSkipNamesTakenInTheTabOrByTheProjectIgnoringCase)
{
   const std::string base = text(UIString(12416));
   // The folder must exist before the attribute file can be written into it.
   std::filesystem::create_directories(narrow(Zb::CurrentProject::getFolder()));
   ZbTest::writeFile(narrow(Zb::CurrentProject::getFolder()) + "CustomAttributes.json",
                     "[{\"name\":\"" + base + " #5\",\"internal\":\"p\",\"type\":10001}]");
   Zb::ProjectSummary summary(Cookie('U', 0x52));
   // Three fields are in the tab already, so the first number to try for a new one is 4.
   for (const char* name : {"a", "b", "c"})
      summary.assetMetadata_.push_back(listField(wide(name).c_str(), {}));
   summary.assetMetadata_[1].setDisplayName(UIString(wide(narrow(wide(base)) + " #4")));
   summary.markerMetadata_.push_back(listField(wide(base + " #6").c_str(), {}));
   CustomMetadataBuilderPanel* panel = open(summary);
   // Traced: 4 is held by the second asset field, 5 by the attribute file, and 6 by a marker field
   // that is not consulted, so the new field in row 3 becomes #6.
   add(panel, 'u');
   EXPECT_EQ(text(panel->getAttrib(3).getDisplayName()), base + " #6")
      << "4 is in the list, 5 among the project's attributes; the marker list does not count";
   // Taken away again so that a later test working in the same folder does not find #5 in use.
   std::filesystem::remove(narrow(Zb::CurrentProject::getFolder()) + "CustomAttributes.json");
}

TEST_F(CustomMetadataBuilderTest, RenamingMakesTakenNamesUniqueAndOpensTheValuesOfAnEmptyList)
{
   Zb::ProjectSummary summary(Cookie('U', 0x53));
   summary.assetMetadata_ = {listField(L"Mood", {}), listField(L"Scene", {{L"Day", L"", "v1"}}), listField(L"Mood (2)", {})};
   // Scene becomes a non-list field, so the rows cover both kinds of field when they are renamed.
   summary.assetMetadata_[1].setFieldType('u');
   CustomMetadataBuilderPanel* panel = open(summary);

   // Storing the name a field already has is accepted and returns true, but must not set the
   // modified flag.
   EXPECT_TRUE(panel->storeFieldText(L"Scene", {0, 1}));
   EXPECT_FALSE(panel->isModified()) << "the same name changes nothing";

   struct Case
   {
      int row;
      const wchar_t* typed;
      const char* stored;
   };
   // The order matters, as a rename sees the results of those before it. "MOOD" meets Mood in row
   // 0 and Mood (2) in row 2, so it gets (3). Row 0 then asks for "mood" and gets (4), although no
   // field but itself has that plain name. Take is free and stays as typed.
   for (const Case& c : {Case{1, L"MOOD", "MOOD (3)"}, Case{0, L"mood", "mood (4)"}, Case{2, L"Take", "Take"}}) {
      panel->storeFieldText(c.typed, {0, c.row});
      EXPECT_EQ(text(panel->getAttrib(unsigned(c.row)).getDisplayName()), c.stored) << narrow(c.typed);
   }
   EXPECT_TRUE(panel->isModified());
   // Row 2 was renamed last and is a list without values, so the cursor has left the name column
   // for column 2 of the same row.
   EXPECT_EQ(panel->getCurPos(), XY<int>(2, 2)) << "a renamed list field without values goes to its values";
   panel->storeFieldText(L"Ignored", {1, 0});
   EXPECT_EQ(text(panel->getAttrib(0).getDisplayName()), "mood (4)") << "only the name column renames";
}

TEST_F(CustomMetadataBuilderTest, RemovingRowsTaggedInTheTableAfterConfirmationClearsTheTags)
{
   Zb::ProjectSummary summary(Cookie('U', 0x54));
   summary.assetMetadata_ = {listField(L"A", {}), listField(L"B", {}), listField(L"C", {})};
   CustomMetadataBuilderPanel* panel = open(summary);
   EXPECT_FALSE(panel->getRemoveButton()->isActive()) << "nothing tagged, nothing to remove";
   // The tagged rows lie on both sides of B, so removal has to cope with indexes that shift: once
   // A is gone, C is no longer in row 2.
   panel->getTable()->setTags({{0, true}, {2, true}});
   EXPECT_TRUE(panel->getTag(0) && panel->getTag(2)) << "the table's tags are the panel's";
   EXPECT_TRUE(panel->getRemoveButton()->isActive());
   panel->getRemoveButton()->activate();
   std::vector<Warn*> shown = warnings();
   ASSERT_EQ(shown.size(), 1u);
   EXPECT_EQ(text(shown[0]->getText()), text(UIString(14207)));
   EXPECT_EQ(panel->getSize(), 3u) << "nothing goes before the answer";
   // The first button is the one that confirms. The rows are gone once the pending calls have run,
   // not necessarily when the button returns.
   shown[0]->getButtons().at(0)->activate();
   Glib::runPendingCalls();
   ASSERT_EQ(panel->getSize(), 1u);
   EXPECT_EQ(text(panel->getAttrib(0).getDisplayName()), "B");
   // B now sits in row 0, where A was tagged; a tag left behind by index would mark B for the next
   // removal.
   EXPECT_FALSE(panel->getTag(0));
   EXPECT_FALSE(panel->getRemoveButton()->isActive());
   EXPECT_TRUE(panel->isModified());
}

TEST_F(CustomMetadataBuilderTest, RowsReorderedInTheTableMoveWithTheirTags)
{
   Zb::ProjectSummary summary(Cookie('U', 0x59));
   summary.assetMetadata_ = {listField(L"A", {}), listField(L"B", {}), listField(L"C", {})};
   CustomMetadataBuilderPanel* panel = open(summary);
   panel->getTable()->setTags({{0, true}});
   EXPECT_FALSE(panel->isModified()) << "tagging changes no list";
   // The two rows trade places: A, B, C becomes C, B, A. Moving A down and closing the gap would
   // put B in row 0, which the next check rules out.
   EXPECT_TRUE(panel->getTable()->adaptor()->swapFields(0, 2, 7)) << "the table's reordering reaches the panel";
   EXPECT_EQ(narrow(panel->getTable()->adaptor()->getFieldText({0, 0})), "C");
   EXPECT_EQ(narrow(panel->getFieldText({0, 2})), "A");
   EXPECT_TRUE(panel->getTag(2) && !panel->getTag(0)) << "the tag follows its field";
   EXPECT_TRUE(panel->isModified());
}

TEST_F(CustomMetadataBuilderTest, TheMarkerTabShowsTheMarkerListWithItsOwnLabelAndNoTags)
{
   Zb::ProjectSummary summary(Cookie('U', 0x55));
   summary.assetMetadata_ = {listField(L"Shared", {})};
   summary.markerMetadata_ = {listField(L"Marker", {}), listField(L"Other", {})};
   CustomMetadataBuilderPanel* panel = open(summary);
   EXPECT_NE(narrow(panel->getEmptyLabel()).find(text(UIString(14155))), std::string::npos);
   // Row 0 is tagged before the tab changes, so a tag carried over by row number would show up on
   // Marker.
   panel->getTable()->setTags({{0, true}});
   panel->getTabs()->selectPage(static_cast<unsigned short>(1), false, true);
   ASSERT_EQ(panel->getCurrentTab(), 1);
   EXPECT_EQ(panel->getSize(), 2u);
   EXPECT_EQ(narrow(panel->getFieldText({0, 0})), "Marker");
   EXPECT_FALSE(panel->getTag(0));
   EXPECT_FALSE(panel->getRemoveButton()->isActive());
   EXPECT_NE(narrow(panel->getEmptyLabel()).find(text(UIString(14219))), std::string::npos);
   // If both lists shared one set of names, this would clash with Shared, ignoring case, and come
   // back with a number added.
   panel->storeFieldText(L"shared", {0, 1});
   EXPECT_EQ(text(panel->getAttrib(1).getDisplayName()), "shared") << "the asset list's names do not count here";
}

TEST_F(CustomMetadataBuilderTest, TheOwnerHearsOneSummaryOnlyWhenSomethingChanged)
{
   // The unchanged round comes first and expects silence; the second adds one field and expects
   // exactly one summary. Both end with the panel gone from the screen.
   for (const bool change : {false, true}) {
      CustomMetadataBuilderPanel* panel = open();
      if (change)
         add(panel, 'b');
      panel->getCloseButton()->activate();
      Glib::runPendingCalls();
      EXPECT_EQ(findGlob("CustomMetadataBuilderPanel"), nullptr);
      ASSERT_EQ(results_->summaries.size(), change ? 1u : 0u) << change;
      if (change) {
         EXPECT_EQ(results_->summaries[0].assetMetadata_.size(), 1u);
         // The summary returns with the cookie it was opened with, so the owner can tell which
         // project it belongs to.
         EXPECT_EQ(results_->summaries[0].cookie_, Cookie('U', 0x51));
      }
   }
}

TEST_F(CustomMetadataBuilderTest, ListValuesAreEditedInTheDropDownAndReachTheBuilderWithoutEmptyOnes)
{
   Zb::ProjectSummary summary(Cookie('U', 0x56));
   summary.assetMetadata_ = {listField(L"Colour", {})};
   CustomMetadataBuilderPanel* panel = open(summary);
   CustomMetadataListEditor* editor = panel->getListEditor();
   // The drop-down is fetched after editing has started on the values cell, since it belongs to
   // that edit.
   editor->startEditing(panel->getTable(), {2, 0});
   CustomMetadataListWidget* list = editor->dropDown();
   ASSERT_NE(list, nullptr);
   EXPECT_EQ(list->getSize(), 1u) << "a list without values shows one empty row";
   EXPECT_FALSE(panel->isModified()) << "opening the list changes nothing";

   // Each text goes into the row that is empty at that moment, 0, then 1, then 2. Three values
   // plus the new empty row make the four rows expected below.
   list->storeFieldText(L"Red", {0, 0});
   list->storeFieldText(L"Green", {0, 1});
   list->storeFieldText(L"Blue", {0, 2});
   EXPECT_EQ(list->getSize(), 4u) << "each typed value gets a new empty row below";
   ASSERT_EQ(panel->getAttrib(0).getAllowedValues().size(), 3u) << "the builder keeps no empty value";
   EXPECT_EQ(narrow(panel->getFieldText({2, 0})), "Red, Green, Blue");
   EXPECT_TRUE(panel->isModified());

   list->setTags({{0, true}}, false);
   // Row 3 is the trailing empty row. It has to stay last, because typing into it is how a value
   // is added.
   list->swapFields(0, 3, 0);
   EXPECT_EQ(narrow(list->getFieldText({0, 0})), "Red") << "the empty row does not move";
   // Red, Green, Blue becomes Blue, Green, Red, and the tag goes with Red to row 2.
   list->swapFields(0, 2, 0);
   EXPECT_TRUE(list->getTag(2)) << "the tag follows its value";
   // Clearing Green in row 1 moves Red up from row 2 to row 1. Its tag must move as well, or the
   // removal below would not take Red and leave Blue.
   list->storeFieldText(L"", {0, 1});
   EXPECT_EQ(narrow(panel->getFieldText({2, 0})), "Blue, Red") << "clearing a value's text removes it";

   EXPECT_TRUE(list->getRemoveButton()->isActive());
   list->getRemoveButton()->activate();
   Glib::runPendingCalls();
   EXPECT_EQ(narrow(panel->getFieldText({2, 0})), "Blue");
   EXPECT_FALSE(list->anyTagged());
   EXPECT_FALSE(list->getRemoveButton()->isActive());
   list->setTags({{0, true}}, false);
   list->removeSelected(NotifyMsg());
   EXPECT_EQ(list->getSize(), 1u) << "removing all leaves one empty row";
   EXPECT_EQ(narrow(panel->getFieldText({2, 0})), text(UIString(10005)));

   // The panel has a single field, so row 5 does not exist; the editor must offer blank data and
   // not keep the field it edited before.
   editor->startEditing(panel->getTable(), {2, 5});
   EXPECT_TRUE(editor->getValueServer()->value().getDisplayName().getString().empty())
      << "a row past the data reads as an empty field";
   EXPECT_TRUE(editor->getValueServer()->value().getAllowedValues().empty());
}

TEST_F(CustomMetadataBuilderTest, AnImageChosenForTheEmptyRowNamesTheValueAndTheNextBrowserOpensThere)
{
   const std::string pictures = ZbTest::homeFile("pictures/stills");
   std::filesystem::create_directories(pictures);
   ZbTest::writeFile(pictures + "/sunset.png", "not really a picture");
   prefs().setPreference(ThumbnailFieldEditor::kImagesFolderKey, LightweightString<wchar_t>());

   Zb::ProjectSummary summary(Cookie('U', 0x57));
   summary.assetMetadata_ = {listField(L"Look", {})};
   CustomMetadataBuilderPanel* panel = open(summary);
   panel->getListEditor()->startEditing(panel->getTable(), {2, 0});
   CustomMetadataListWidget* list = panel->getListEditor()->dropDown();
   ThumbnailFieldEditor* images = list->getThumbnailEditor();
   // Set after the drop-down was built, so the folder check below shows that the preference is
   // looked up when the browser opens, not when the editor is created.
   prefs().setPreference(ThumbnailFieldEditor::kImagesFolderKey, wide(pictures));
   images->handleClick({1, 0});
   FileBrowserBase* browser = images->getBrowser();
   ASSERT_NE(browser, nullptr);
   EXPECT_EQ(narrow(browser->getFolder()), pictures + "/");
   // Clicking again while a browser is open must not create another; the pointer compared below
   // stays the same.
   images->handleClick({1, 0});
   EXPECT_EQ(images->getBrowser(), browser) << "a second click raises the same browser";
   ASSERT_TRUE(browser->setSelectedFileW(L"sunset.png"));
   browser->choose();
   Glib::runPendingCalls();
   EXPECT_EQ(images->getBrowser(), nullptr);
   ASSERT_EQ(panel->getAttrib(0).getAllowedValues().size(), 1u);
   // The row had no text, so the file name without its extension becomes the value: sunset.png
   // gives "sunset". Without a text the builder would not keep the value.
   EXPECT_EQ(narrow(panel->getAttrib(0).getAllowedValues()[0].value), "sunset");
   EXPECT_EQ(narrow(list->getFieldText({1, 0})), pictures + "/sunset.png");
   EXPECT_EQ(narrow(images->getImageFile({1, 0})), pictures + "/sunset.png");
   // The folder is stored with a closing slash, though it was set above without one.
   EXPECT_EQ(narrow(prefs().getPreference(ThumbnailFieldEditor::kImagesFolderKey, LightweightString<wchar_t>())), pictures + "/");
   EXPECT_TRUE(images->getImageFile({1, 1}).empty()) << "no image: the placeholder";
}

TEST_F(CustomMetadataBuilderTest, ThePointerShowsTheHandOverAListsValuesAndOverAValuesImage)
{
   const ZbTest::CursorScreen screen(narrow(ZB_TEST_RESOURCES_W));
   ASSERT_TRUE(screen.open());
   Zb::ProjectSummary summary(Cookie('U', 0x58));
   summary.assetMetadata_ = {listField(L"Colour", {{L"Red", L"", "r"}}), LogAttribute(UIString(L"Notes"), "id-notes", 'u', 3, 0, LogAttribute::eNoType)};
   CustomMetadataBuilderPanel* panel = open(summary);
   panel->getListEditor()->startEditing(panel->getTable(), {2, 0});
   CustomMetadataListWidget* list = panel->getListEditor()->dropDown();
   ASSERT_NE(list, nullptr);
   // Pairs of table and cell with the cursor expected there. Both tables have hand and arrow
   // cells, so a cursor left over from the previous cell would be noticed.
   const struct
   {
      const TableWidget* table;
      XY<int> cell;
      const char* shape;
      const char* what;
   } cases[] = {
      {panel->getTable(), {2, 0}, ZbTest::kPointingHandCursor, "a list field's values: a click opens them"},
      {panel->getTable(), {0, 0}, "arrow", "the list field's name"},
      {panel->getTable(), {2, 1}, "arrow", "the values cell of a text field"},
      {list->getTable(), {1, 0}, ZbTest::kPointingHandCursor, "a value's image: a click chooses one"},
      {list->getTable(), {1, 1}, ZbTest::kPointingHandCursor, "the empty row's image"},
      {list->getTable(), {0, 0}, "arrow", "a value's text"},
   };
   for (const auto& c : cases) {
      const XY<int> at = ZbTest::rootPointOfCell(*c.table, c.cell);
      // Checked before the pointer moves, so a cell without a usable position is reported as such
      // and not as a wrong cursor.
      ASSERT_GE(at.x, 0) << c.what;
      EXPECT_EQ(ZbTest::cursorAfterMoveTo(at), c.shape) << c.what;
   }
}

TEST_F(CustomMetadataBuilderTest, ALeftButtonReleaseOnAValuesImageCellOpensTheImageBrowser)
{
   Zb::ProjectSummary summary(Cookie('U', 0x59));
   summary.assetMetadata_ = {listField(L"Look", {{L"Warm", L"", "w"}})};
   CustomMetadataBuilderPanel* panel = open(summary);
   panel->getListEditor()->startEditing(panel->getTable(), {2, 0});
   CustomMetadataListWidget* list = panel->getListEditor()->dropDown();
   ASSERT_NE(list, nullptr);
   const TableWidget* table = list->getTable();
   // Sends the event through Glob::dispatch with the table's canvas and root coordinates, so the
   // way from mouse to cell is tested too, which a direct handleClick call would skip.
   const auto dispatch = [table](uint32_t type, const XY<int>& cell) {
      Event event(type);
      event.canvas_ = table->canvas();
      event.mouse_.root = ZbTest::rootPointOfCell(*table, cell);
      return Glob::dispatch(event);
   };
   // The events that must do nothing come first: once a browser is open, getBrowser could no
   // longer show that they were ignored.
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseMove), uint32_t(eMouseRightRelease)})
      dispatch(type, {1, 0});
   dispatch(eMouseLeftRelease, {0, 0});
   EXPECT_EQ(list->getThumbnailEditor()->getBrowser(), nullptr) << "only a left-button release on an image cell";
   dispatch(eMouseLeftRelease, {1, 0});
   EXPECT_NE(list->getThumbnailEditor()->getBrowser(), nullptr);
}

TEST_F(CustomMetadataBuilderTest, CopyingReplacesBothListsAndKeepsImagesInsideTheSourceProject)
{
   // Three images for three outcomes: wide.png lies within the project's resources, /etc/hostname
   // is an absolute path outside them on a value without text, and ../x.png climbs out of them on
   // a value that has text.
   const Cookie source = makeProject(
      L"Source", {listField(L"Shot", {{L"Wide", L"wide.png", "a"}, {L"", L"/etc/hostname", "b"}, {L"Close", L"../x.png", "c"}})},
      {listField(L"Flag", {})});
   makeProject(L"Bare", {}, {});
   // Gone keeps its marker file but loses the asset file, and must still be offered.
   std::filesystem::remove(narrow(getProjectDirectory(makeProject(L"Gone", {}, {}), {}) + L"CustomAssetMetadata.json"));

   Zb::ProjectSummary summary(Cookie('U', 0x58));
   summary.assetMetadata_ = {listField(L"Old", {})};
   CustomMetadataBuilderPanel* panel = open(summary);
   // A map sorts by name, so the comparison does not depend on the order of the menu.
   std::map<std::string, bool> offered;
   for (const MenuItem& entry : panel->getCopyMenuEntries())
      offered[text(entry.getText())] = entry.isEnabled();
   EXPECT_EQ(offered, (std::map<std::string, bool>{{"Bare", true}, {"Gone", true}, {"Source", true}}))
      << "a project with either file can be copied from";

   panel->getTabs()->selectPage(static_cast<unsigned short>(1), false, true);
   // A right click in the table opens the panel's menu; its copy entry lists the projects.
   Event press(eMouseRightPress);
   // The event needs both the table's canvas and a root position inside it; five units in from the
   // corner is enough.
   press.canvas_ = panel->getTable()->canvas();
   press.mouse_.root = XY<int>(panel->getTable()->getX() + 5, panel->getTable()->getY() + 5);
   EXPECT_EQ(Glob::dispatch(press), 1);
   MenuGlob* menu = panel->getContextMenu();
   ASSERT_NE(menu, nullptr);
   ASSERT_EQ(menu->getItems().size(), 1u);
   const MenuItem& copy = menu->getItems()[0];
   EXPECT_EQ(text(copy.getText()), text(UIString(14205)));
   EXPECT_TRUE(copy.isEnabled());
   int chosen = -1;
   // The entry is looked up by its text because its place among the projects is not fixed; -1
   // remains if it is absent and stops the test before choosing.
   for (size_t i = 0; i < copy.getSubItems().size(); ++i)
      if (text(copy.getSubItems()[i].getText()) == "Source")
         chosen = int(i);
   ASSERT_GE(chosen, 0);
   // The first index picks the copy entry, the second the project below it.
   menu->choose(0, chosen);
   Glib::runPendingCalls();
   EXPECT_TRUE(panel->isModified());
   ASSERT_EQ(panel->getSummary().assetMetadata_.size(), 1u) << "the asset list is replaced from the marker tab too";
   EXPECT_EQ(text(panel->getSummary().assetMetadata_[0].getDisplayName()), "Shot");
   const std::vector<LogAttribute::ListItem>& values = panel->getSummary().assetMetadata_[0].getAllowedValues();
   // Wide keeps its image, now as a full path into the source's resources. The nameless value
   // loses its image and so has nothing left. Close loses its image but keeps its text, which
   // makes two values.
   ASSERT_EQ(values.size(), 2u) << "an image leaving the source's resources is dropped, and an empty value with it";
   EXPECT_EQ(narrow(values[0].thumbnail), narrow(getProjectResourcesDir(source)) + "wide.png");
   EXPECT_EQ(narrow(values[1].value), "Close");
   EXPECT_TRUE(values[1].thumbnail.empty());
   EXPECT_EQ(panel->getSize(), 1u);
   EXPECT_EQ(narrow(panel->getFieldText({0, 0})), "Flag");

   // The lists copied before must survive a cookie that cannot be parsed, rather than being
   // replaced by empty ones.
   panel->copyAttributes(NotifyMsg(LightweightString<char>("not a cookie")));
   EXPECT_EQ(panel->getSummary().assetMetadata_.size(), 1u) << "an unreadable cookie reads nothing";
}

TEST_F(CustomMetadataBuilderTest, StoredSummariesKeepFieldsWithTheirValuesInTheProjectsFiles)
{
   LogAttribute field = listField(L"Mood", {{L"Calm", L"calm.png", "v1"}, {L"Tense", L"", "v2"}});
   // Set explicitly so that the value read back must have come through the file.
   field.setSetting(1055);
   const Cookie project = makeProject(L"Files", {field}, {listField(L"Beat", {})});
   const LightweightString<wchar_t> folder = getProjectDirectory(project, {});
   // Read straight from the file with LogAttribute::load, without the panel, so the test covers
   // what createProject wrote. The file name is appended directly because the folder ends in a
   // separator.
   const std::vector<LogAttribute> assets = LogAttribute::load(folder + L"CustomAssetMetadata.json");
   ASSERT_EQ(assets.size(), 1u);
   EXPECT_EQ(text(assets[0].getDisplayName()), "Mood");
   EXPECT_EQ(assets[0].getFieldType(), 'w');
   EXPECT_EQ(assets[0].getSetting(), 1055);
   EXPECT_EQ(assets[0].getAllowedValues(), field.getAllowedValues());
   EXPECT_EQ(LogAttribute::load(folder + L"CustomMarkerMetadata.json").size(), 1u);
}

} // namespace
