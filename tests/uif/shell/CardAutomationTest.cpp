// The project card as a new user meets it, through the UI automation tree as an outside
// client sees the editor: drop the card down from the project label, rename the project,
// manage media locations, switch pages; and the custom metadata builder of a new project.
#include "LobbyAutomationSupport.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/DiskManager.h"
#include "outside/media/AudioServices.h"
#include "outside/utility/EditorPreferences.h"
#include "project/lobby/UILauncher.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace ShellTest;

namespace {

// Searches below the given element only, so a control of the same name elsewhere in the window is
// not picked up.
Element within(const Element& from, int role, const wchar_t* name)
{
   return find(from, named(role, name));
}

// A missing element gives an empty text, so a comparison with an expected value fails as an
// ordinary expectation instead of dereferencing null.
std::wstring value(const Element& element)
{
   return element ? std::wstring(as<iUIAutomation::iValue>(element)->getValue().c_str()) : std::wstring();
}

// The cells of a table element's rows, by row, as their values.
std::vector<std::vector<std::wstring>> rowsOf(const Element& table)
{
   // The result is a snapshot, so the tests call this again after each change. A row without cells
   // gives an empty inner list; the tests read cells with at(), which throws on a missing one
   // instead of reading past the end.
   std::vector<std::vector<std::wstring>> rows;
   for (const Element& row : table->getChildren()) {
      rows.emplace_back();
      for (const Element& cell : row->getChildren())
         rows.back().push_back(value(cell));
   }
   return rows;
}

class CardAutomation : public LobbyAutomationFixture
{
protected:
   // The media locations and the settings the tests change live as long as the process.
   static void resetSharedSettings()
   {
      // These three live outside the fixture. Clearing the locations also lets a test count on its
      // own location being number 0, and the delay of 0 is the starting value the audio test
      // expects.
      DiskManager::clearMediaLocations();
      Zb::DigitalVideoFormats::setFullFrameSD(false);
      Aud::Manager::instance()->setMonitorOutputDelay(0);
   }
   void SetUp() override
   {
      LobbyAutomationFixture::SetUp();
      resetSharedSettings();
   }
   void TearDown() override
   {
      // The base fixture is taken down first, so the reset comes last and what the test changed
      // does not reach the next one.
      LobbyAutomationFixture::TearDown();
      resetSharedSettings();
   }

   // The project label's settings button drops the card down, and takes it up again.
   static Element settingsButton() { return find(rootElement(), described(iUIAutomation::eButton, L"ProjectSettings")); }
   static Element card() { return find(rootElement(), described(iUIAutomation::eGeneric, L"ProjectCard")); }
   // Looks only at the card's direct children. With no card up it walks an empty list and returns
   // an empty element, so the callers can assert on the result.
   static Element tabBar()
   {
      const Element c = card();
      for (const Element& child : c ? c->getChildren() : std::vector<Element>())
         if (child->getRole() == iUIAutomation::eTabbedDialogue)
            return child;
      return {};
   }
};

} // namespace

// Follows one name through the places that show or store it: the label's button, the name box, the
// project summary, the project's file and the lobby tile.
TEST_F(CardAutomation, ANewProjectIsRenamedOnTheCardAndTheLobbyShowsTheNewName)
{
   const Cookie project = makeAndOpenProject(L"First film");
   const Element settings = settingsButton();
   ASSERT_TRUE(settings) << "the project label offers its settings";
   EXPECT_TRUE(shown(settings)) << "nothing above the label hides it";
   const Element view = find(rootElement(), described(iUIAutomation::eGeneric, L"FloatingLayoutProjectView"));
   ASSERT_TRUE(view);
   EXPECT_TRUE(view->getState() & iUIAutomation::eInvisible) << "the view is an empty panel";
   EXPECT_TRUE(view->getChildren().empty());
   EXPECT_EQ(ZbTest::narrow(settings->getName()), "Project First film") << "the button shows the project";
   EXPECT_FALSE(card());
   invoke(settings);
   ASSERT_TRUE(card()) << "the card dropped down";

   const Element tabs = tabBar();
   ASSERT_TRUE(tabs);
   invoke(within(tabs, iUIAutomation::eTab, L"Details"));
   EXPECT_EQ(value(tabBar()), L"Details");
   // The search goes in two steps: first the group titled "Project name", then the first editable
   // text inside it, so that no other text box on the page is taken for it.
   const Element name = find(find(card(), named(iUIAutomation::eWidgetGroup, L"Project name")),
                             [](const Element& e) { return e->getRole() == iUIAutomation::eEditableText; });
   ASSERT_TRUE(name) << "the details form's name box";
   EXPECT_EQ(value(name), L"First film");
   // The rows that only show a value are named by what the value is.
   for (const wchar_t* row : {L"Created", L"Location"}) {
      const Element shownRow = find(card(), described(iUIAutomation::eButton, row));
      ASSERT_TRUE(shownRow) << ZbTest::narrow(row);
      EXPECT_EQ(ZbTest::narrow(shownRow->getName()), ZbTest::narrow(row)) << "titled";
      EXPECT_FALSE(value(shownRow).empty()) << ZbTest::narrow(row) << " shows its value";
   }
   ASSERT_TRUE(setValue(name, L"Final cut"));
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(project, {}).name_), "Final cut")
      << "Return in the name box stores the name at once";
   EXPECT_NE(ZbTest::readFile(ZbTest::narrow(getProjectSummaryFile(project, {}))).find("Final cut"), std::string::npos)
      << "in the project's file";
   // The button is looked up again by its description, "ProjectSettings", which stays the same
   // while its name changes with the project.
   EXPECT_EQ(ZbTest::narrow(settingsButton()->getName()), "Project Final cut") << "the project label follows the name";

   invoke(settingsButton());
   EXPECT_FALSE(card()) << "the settings button takes the card up again";
   invoke(find(iUIAutomation::eButton, L"Lobby: Back to lobby"));
   ASSERT_TRUE(EditManager::inLobby());
   EXPECT_TRUE(find(iUIAutomation::eCheckbox, L"Final cut")) << "the project's tile carries the new name";
   // The old name must be gone as well; otherwise a second tile beside the renamed one would go
   // unnoticed.
   EXPECT_FALSE(find(iUIAutomation::eCheckbox, L"First film"));
}

// Takes one location through its whole life: added by typing a path in the browser, renamed in its
// table cell, then tagged and removed. The table element found at the start is kept throughout,
// and its rows are read anew at each step.
TEST_F(CardAutomation, AMediaLocationIsAddedFromTheFolderBrowserRenamedAndRemoved)
{
   const std::string folder = ZbTest::homeFile("media/Cards");
   // The folder is made first so that the path typed into the browser names a real one.
   std::filesystem::create_directories(folder);
   makeAndOpenProject(L"Media film");
   invoke(settingsButton());
   invoke(within(tabBar(), iUIAutomation::eTab, L"Media"));
   const Element locations = find(card(), described(iUIAutomation::eTable, L"MediaLocations"));
   ASSERT_TRUE(shown(locations)) << "the media page opens on its locations";
   EXPECT_TRUE(locations->getChildren().empty());

   invoke(find(card(), named(iUIAutomation::eButton, L"Add...")));
   const Element path = find(iUIAutomation::eEditableText, L"Path");
   ASSERT_TRUE(path) << "a folder browser";
   ASSERT_TRUE(setValue(path, ZbTest::wide(folder)));
   EXPECT_FALSE(find(iUIAutomation::eEditableText, L"Path")) << "the browser went with the choice";
   ASSERT_EQ(rowsOf(locations).size(), 1u);
   // The default name is the last part of the path: "media/Cards" gives "Cards".
   EXPECT_EQ(rowsOf(locations)[0].at(0), L"Cards") << "named after its folder";

   const Element nameCell = locations->getChildren().at(0)->getChildren().at(0);
   ASSERT_TRUE(setValue(nameCell, L"Camera cards"));
   EXPECT_EQ(rowsOf(locations)[0].at(0), L"Camera cards");
   // Index 0 is the new location because the fixture cleared the list. Asking DiskManager shows
   // that the rename reached the stored location and not just the table.
   EXPECT_EQ(ZbTest::narrow(DiskManager::getDriveWithUniqueId(DiskManager::get_drive(0))->getUserName(false)),
             "Camera cards");

   const Element remove = find(card(), described(iUIAutomation::eButton, L"RemoveMediaLocations"));
   EXPECT_TRUE(remove->getState() & iUIAutomation::eInactive) << "nothing tagged, nothing to remove";
   const Element row = locations->getChildren().at(0);
   // The tag is set through the toggle interface, and pump() lets the interface react before the
   // states are read. Tagging the row is what makes the remove button active.
   as<iUIAutomation::iToggle>(row)->setEnabled(true);
   pump();
   EXPECT_TRUE(row->getState() & iUIAutomation::eChecked);
   EXPECT_FALSE(remove->getState() & iUIAutomation::eInactive);
   // Removal takes two steps: the button only raises a question, and the row goes once OK is
   // pressed.
   invoke(remove);
   EXPECT_EQ(rowsOf(locations).size(), 1u) << "nothing goes before the answer";
   invoke(find(iUIAutomation::eButton, L"OK"));
   EXPECT_TRUE(rowsOf(locations).empty());
   EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the folder itself stays";
}

// Contrasts with the project name, which is stored on Return: notes reach the summary only when
// the card closes. Closing also writes the current page to the preference that the next opening
// reads.
TEST_F(CardAutomation, TheCardOpensOnItsRememberedPageAndStoresTheDetailsWhenClosedOnThem)
{
   const Cookie project = makeAndOpenProject(L"Paged film");
   // The page has to be stored before the card opens, as the card picks its first page from it.
   prefs().setPreference("ProjectCard tab", L"Media");
   invoke(settingsButton());
   EXPECT_EQ(value(tabBar()), L"Media") << "the remembered page";
   EXPECT_TRUE(shown(find(card(), described(iUIAutomation::eTable, L"MediaLocations"))));

   // Setting the tab bar's value to a page name switches to that page, with no need to find the
   // tab itself.
   ASSERT_TRUE(setValue(tabBar(), L"Details"));
   EXPECT_EQ(value(tabBar()), L"Details");
   EXPECT_FALSE(shown(find(card(), described(iUIAutomation::eTable, L"MediaLocations")))) << "the media page hides";
   const Element notes = find(card(), described(iUIAutomation::eEditableText, L"Notes"));
   ASSERT_TRUE(shown(notes)) << "the details page shows";
   ASSERT_TRUE(setValue(notes, L"Shot on the coast"));
   // This check must come before the card is closed; afterwards it could not tell storing on close
   // from storing on entry.
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(project, {}).note_), "")
      << "notes are stored when the card closes";

   invoke(settingsButton());
   ASSERT_FALSE(card());
   EXPECT_EQ(ZbTest::narrow(EditManager::getProjectSummary(project, {}).note_), "Shot on the coast");
   // The default is empty, so "Details" can only come from a stored preference.
   EXPECT_EQ(ZbTest::narrow(prefs().getPreference("ProjectCard tab", L"")), "Details");
   invoke(settingsButton());
   EXPECT_EQ(value(tabBar()), L"Details") << "and opens on them next time";
}

// The field is defined before the project exists: it is made in the builder, kept when OK closes
// the panel, and found in the project's file once Create has run. The test therefore starts from
// the lobby instead of opening a ready-made project.
TEST_F(CardAutomation, ACustomFieldDefinedForANewProjectIsInItsFile)
{
   UILauncher::instance().start();
   invoke(find(iUIAutomation::eButton, L"New project..."));
   ASSERT_TRUE(setValue(find(iUIAutomation::eEditableText, L"Name"), L"Tagged film"));
   invoke(find(rootElement(), described(iUIAutomation::eButton, L"CustomMetadata")));
   const Element builder = find(rootElement(), described(iUIAutomation::eGeneric, L"CustomMetadataBuilderPanel"));
   ASSERT_TRUE(builder) << "the custom metadata builder";

   // Choosing a type from this menu is what adds the field. The new row holds the name in cell 0,
   // numbered as "Field #1", and the chosen type in cell 1.
   ASSERT_TRUE(setValue(find(builder, described(iUIAutomation::eDropDownMenuButton, L"AddField")), L"Yes or no"));
   const Element fields = find(builder, described(iUIAutomation::eTable, L"CustomMetadataFields"));
   ASSERT_EQ(rowsOf(fields).size(), 1u) << "a new field";
   EXPECT_EQ(rowsOf(fields)[0].at(0), L"Field #1");
   EXPECT_EQ(rowsOf(fields)[0].at(1), L"Yes or no");
   ASSERT_TRUE(setValue(fields->getChildren().at(0)->getChildren().at(0), L"Approved"));
   EXPECT_EQ(rowsOf(fields)[0].at(0), L"Approved");
   invoke(find(builder, named(iUIAutomation::eButton, L"OK")));
   EXPECT_FALSE(find(rootElement(), described(iUIAutomation::eGeneric, L"CustomMetadataBuilderPanel")));

   invoke(find(iUIAutomation::eButton, L"Create"));
   // Leaving the lobby shows that the project was created and opened; the file path below is built
   // from the current project's ID, so the test stops here if it was not.
   ASSERT_FALSE(EditManager::inLobby());
   const std::wstring file =
      std::wstring(getProjectDirectory(EditManager::getCurrentProjectID(), {}).c_str()) + L"CustomAssetMetadata.json";
   const std::vector<LogAttribute> stored = LogAttribute::load(file.c_str());
   ASSERT_EQ(stored.size(), 1u) << ZbTest::readFile(ZbTest::narrow(file.c_str()));
   EXPECT_EQ(ZbTest::narrow(stored[0].getDisplayName().getString()), "Approved");
   // The field chosen as "Yes or no" is stored with the type letter b.
   EXPECT_EQ(stored[0].getFieldType(), 'b');
}

// Each control is checked twice, by what it shows and by the setting behind it, so a control that
// changes only its own look fails.
TEST_F(CardAutomation, AVideoBoxAndAnAudioMenuChangeTheProjectsSettings)
{
   makeAndOpenProject(L"Sound film");
   invoke(settingsButton());
   ASSERT_TRUE(setValue(tabBar(), L"Video"));
   const Element fullFrame = find(card(), named(iUIAutomation::eCheckbox, L"Full-frame SD"));
   ASSERT_TRUE(shown(fullFrame));
   as<iUIAutomation::iToggle>(fullFrame)->setEnabled(true);
   // The toggle takes effect through the interface, so pending work is run before the state and
   // the setting are read.
   pump();
   EXPECT_TRUE(fullFrame->getState() & iUIAutomation::eChecked);
   EXPECT_TRUE(Zb::DigitalVideoFormats::getFullFrameSD()) << "the box is the project's setting";

   ASSERT_TRUE(setValue(tabBar(), L"Audio"));
   const Element delay = find(find(card(), named(iUIAutomation::eWidgetGroup, L"Monitor delay")),
                              [](const Element& e) { return e->getRole() == iUIAutomation::eDropDownMenuButton; });
   ASSERT_TRUE(shown(delay));
   EXPECT_EQ(value(delay), L"0");
   // The menu takes its entry as text, and the manager then holds the number: "3" becomes 3.
   ASSERT_TRUE(setValue(delay, L"3"));
   EXPECT_EQ(value(delay), L"3");
   EXPECT_EQ(Aud::Manager::instance()->getMonitorOutputDelay(), 3) << "the menu sets the monitor delay";
}

TEST_F(CardAutomation, TheDropDownsOfTheProxiesStereoscopicAndFormatPagesAreNamedByTheirTitles)
{
   makeAndOpenProject(L"Named menus");
   invoke(settingsButton());
   // The names of the drop-downs shown on the card, in tree order.
   const std::function<void(const Element&, std::vector<std::wstring>&)> gather = [&](const Element& from,
                                                                                      std::vector<std::wstring>& names) {
      for (const Element& child : from->getChildren()) {
         if (child->getRole() == iUIAutomation::eDropDownMenuButton && shown(child))
            names.emplace_back(child->getName().c_str());
         gather(child, names);
      }
   };
   // The names listed must be present on each page; their order and further drop-downs do not
   // matter. Video appears twice because two of its sub-pages are checked.
   const struct
   {
      const wchar_t* page;
      const wchar_t* subPage;
      std::vector<std::wstring> names;
   } pages[] = {
      {L"Media", L"Proxies", {L"Type", L"Height", L"Quality"}},
      {L"Video", L"Stereoscopic", {L"Second display", L"Record monitor", L"Video output"}},
      {L"Video", L"Format", {L"GPU image format", L"Proxy playback", L"Second ARC", L"First ARC"}},
   };
   for (const auto& p : pages) {
      ASSERT_TRUE(setValue(tabBar(), p.page)) << ZbTest::narrow(p.page);
      invoke(find(card(), named(iUIAutomation::eTab, p.subPage)));
      // A new list for each page keeps a name gathered on one page from satisfying the check of
      // the next.
      std::vector<std::wstring> names;
      gather(card(), names);
      for (const std::wstring& name : p.names)
         EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << ZbTest::narrow(p.subPage) << ": a drop-down named " << ZbTest::narrow(name.c_str());
   }
}
